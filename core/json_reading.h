// Reading a JSON text into a tree of JSONValue objects.
//
// Failures pass out unchanged: InvalidJSON or DataOverflow from the parser,
// NoJSONValue from the tree maker, and whatever the reader throws. A partly
// built tree is released and nothing is returned.
#pragma once

#include <cstdint>

#include "core/data_reader.h"
#include "core/json_value.h"
#include "core/utext_range.h"
#include "platform/windows/sharing_ptr.h"

// Reads the whole reader as one JSON text and returns its value.
SharingPtr<JSONValue> ReadJSON(DataReader& reader);

// ReadJSON over the bytes [begin, end).
SharingPtr<JSONValue> ParseJSON(const std::uint8_t* begin, const std::uint8_t* end);
SharingPtr<JSONValue> ParseJSON(const UTextRange<UTF8>& text);
