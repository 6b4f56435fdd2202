// Pumps: drive a whole stream through the pipeline in one call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_reader.h"
#include "base/pipeline/data_receiver.h"
#include "base/strings/auto_ustring.h"

// The size of the stack buffer through which TransferData pumps.
inline constexpr std::size_t kTransferChunkSize = 4096;

// Begin, one Receive of the range, End.
void ReceiveData(DataReceiver& receiver, const std::uint8_t* begin, const std::uint8_t* end);

// Pumps the whole reader into the receiver: Begin; while the reader has more,
// one Read into a 4096-byte buffer and one Receive of what was read (also
// when nothing was); End.
void TransferData(DataReader& reader, DataReceiver& receiver);

// The range through the filter into the receiver, as one stream (Begin, one
// Receive, End with the filter's pending state flushed).
void FilterData(const std::uint8_t* begin, const std::uint8_t* end, DataReceiver& receiver,
                DataFilter& filter);

// The range through the filter, collected into a byte string.
std::string FilterToString(const std::uint8_t* begin, const std::uint8_t* end, DataFilter& filter);

// All bytes of the reader, unchanged and not validated, as UTF-8 text.
AutoUString<UTF8> ReadText(DataReader& reader);
