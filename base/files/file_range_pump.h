// PumpFileRange: sends a byte range of a file through the data pipeline.
#pragma once

#include <cstdint>
#include <functional>

#include "base/files/file_location.h"
#include "base/pipeline/data_receiver.h"

namespace WindowsPlatform {
class FileReadingPath;
}

// Called after each chunk with the number of bytes sent so far.
using FileRangeProgress = std::function<void(std::uint64_t sent)>;

// Opens the file, calls Begin, sends the bytes of [begin, end) in chunks of
// up to 4096 bytes, calls End. The range is whole or the pump fails: a file
// that ends before `end` throws FileReadingLoopEndOfFileError (after Begin
// and the bytes there were, without End). Throws the file errors of
// opening, seeking and reading.
void PumpFileRange(const FileLocation& file, DataReceiver& receiver, std::uint64_t begin,
                   std::uint64_t end, const FileRangeProgress& progress = {});

// The same over a file that is already open, so that the bytes come from the
// file that was opened even when its name now leads to another one.
void PumpFileRange(WindowsPlatform::FileReadingPath& path, DataReceiver& receiver,
                   std::uint64_t begin, std::uint64_t end, const FileRangeProgress& progress = {});
