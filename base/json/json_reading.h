// Reading a JSON text into a tree of JSONValue objects.
//
// Failures pass out unchanged: InvalidJSON or DataOverflow from the parser,
// NoJSONValue from the tree maker, and whatever the reader throws (the file
// errors, for a file). A partly built tree is released and nothing is
// returned.
#pragma once

#include <cstdint>

#include "base/json/json_value.h"
#include "base/pipeline/data_reader.h"
#include "base/strings/utext_range.h"
#include "base/sync/sharing_ptr.h"

class FileLocation;

// Reads the whole reader as one JSON text and returns its value.
SharingPtr<JSONValue> ReadJSON(DataReader& reader);

// ReadJSON over the bytes [begin, end).
SharingPtr<JSONValue> ParseJSON(const std::uint8_t* begin, const std::uint8_t* end);
SharingPtr<JSONValue> ParseJSON(const UTextRange<UTF8>& text);

// ReadJSON over the whole file, opened for reading with other readers (not
// writers) allowed to share it, and closed again before the value is returned
// or the failure passes on. The file errors are the FileIOError classes.
SharingPtr<JSONValue> ReadJSONFile(const FileLocation& location);
