/*
 * Bytes from a DataReader are pushed through an encoding labeller into the parser, whose events
 * build the tree in a JSONValueMaker. The other functions differ only in the reader they set up
 * before calling ReadJSON.
 */
#include "base/json/json_reading.h"

#include "base/files/file_location.h"
#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/json/json_parser.h"
#include "base/json/json_value_maker.h"
#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/text_encoding_data_labeller.h"

SharingPtr<JSONValue> ReadJSON(DataReader& reader) {
  JSONValueMaker maker;
  JSONParser parser;
  TextEncodingDataLabeller<UTF8> labeller(&parser.SetReceiver(&maker));
  TransferData(reader, labeller);
  // The returned reference shares the tree, which therefore outlives the maker.
  return maker.Value();
}

SharingPtr<JSONValue> ParseJSON(const std::uint8_t* begin, const std::uint8_t* end) {
  ConstDataReader reader(begin, end);
  return ReadJSON(reader);
}

SharingPtr<JSONValue> ParseJSON(const UTextRange<UTF8>& text) {
  ConstDataReader reader(text);
  return ReadJSON(reader);
}

SharingPtr<JSONValue> ReadJSONFile(const FileLocation& location) {
  WindowsPlatform::FileReadingPath file(location, false);
  FileReader reader(file, 0);
  // The value is held here while the file closes, so a failing Close releases the tree.
  SharingPtr<JSONValue> value = ReadJSON(reader);
  // An explicit close reports its failure; on an exception the file object
  // closes the handle as it ends.
  file.Close();
  return value;
}
