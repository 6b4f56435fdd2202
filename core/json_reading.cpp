/*
 * Chains reader, encoding labeller, parser and value maker into one pipeline: TransferData drives
 * the bytes through it, and the finished tree is then taken from the maker. Both ParseJSON forms
 * wrap their input in a reader and share ReadJSON.
 */
#include "core/json_reading.h"

#include "core/const_data_reader.h"
#include "core/data_pumps.h"
#include "core/json_parser.h"
#include "core/json_value_maker.h"
#include "core/text_encoding_data_labeller.h"

SharingPtr<JSONValue> ReadJSON(DataReader& reader) {
  JSONValueMaker maker;
  JSONParser parser;
  // The stages are linked by address, so maker and parser must outlive the transfer.
  TextEncodingDataLabeller<UTF8> labeller(&parser.SetReceiver(&maker));
  TransferData(reader, labeller);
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
