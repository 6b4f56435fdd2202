// PumpFileRange: sends a byte range of a file through the data pipeline.
#pragma once

#include <cstdint>
#include <functional>

#include "base/files/file_location.h"
#include "base/pipeline/data_receiver.h"

// Called after each chunk with the number of bytes sent so far.
using FileRangeProgress = std::function<void(std::uint64_t sent)>;

// Opens the file, calls Begin, sends the bytes of [begin, end) in chunks of
// up to 4096 bytes (fewer when the file ends first), calls End. Throws the
// file errors of opening, seeking and reading.
void PumpFileRange(const FileLocation& file, DataReceiver& receiver, std::uint64_t begin,
                   std::uint64_t end, const FileRangeProgress& progress = {});
