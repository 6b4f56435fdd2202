// Helpers of the JSON tests: a canonical text of a tree (the same form the
// Python reference script writes), a receiver that records parser events,
// and a runner for the reference script.
#pragma once

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/json/json_parser.h"
#include "base/json/json_receiver.h"
#include "base/json/json_value.h"

namespace json_test {

inline std::string Hex(const char* begin, const char* end) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const char* p = begin; p != end; ++p) {
    auto byte = static_cast<unsigned char>(*p);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

inline std::string FloatBits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, bits);
  return text;
}

// null N, true T, false F, i<int>, u<unsigned>, d<bits>, s<n>:<hex>,
// [a,b], {name:value,...} in name order (the object's own order).
class Canonical : public JSONValueVisitor {
 public:
  static std::string Of(const JSONValue& value) {
    Canonical canonical;
    value.Accept(canonical);
    return canonical.text_;
  }

  void Object(const JSONObject& value) override {
    text_ += '{';
    bool first = true;
    for (const auto& [name, member] : value) {
      if (!first) text_ += ',';
      first = false;
      Text(name);
      text_ += ':';
      member->Accept(*this);
    }
    text_ += '}';
  }
  void Array(const JSONArray& value) override {
    text_ += '[';
    for (std::size_t i = 0; i != value.Count(); ++i) {
      if (i != 0) text_ += ',';
      value[i]->Accept(*this);
    }
    text_ += ']';
  }
  void Null(const JSONNull&) override { text_ += 'N'; }
  void Bool(const JSONBool& value) override { text_ += value.Value() ? 'T' : 'F'; }
  void Float(const JSONFloat& value) override { text_ += 'd' + FloatBits(value.Value()); }
  void UnsignedInteger(const JSONUnsignedInteger& value) override {
    text_ += 'u' + std::to_string(value.Value());
  }
  void Integer(const JSONInteger& value) override { text_ += 'i' + std::to_string(value.Value()); }
  void String(const JSONString& value) override { Text(value.Text()); }

 private:
  void Text(const UTextRange<UTF8>& text) {
    text_ += 's' + std::to_string(text.Length()) + ':' + Hex(text.begin(), text.end());
  }
  std::string text_;
};

// Records events as short texts; consecutive Text pieces are joined, since
// how a text is cut depends on the pieces the parser was given.
class EventRecorder : public JSONReceiver {
 public:
  std::vector<std::string> events;

  void BeginDocument() override { Add("BeginDocument"); }
  void EndDocument() override { Add("EndDocument"); }
  void BeginObject() override { Add("BeginObject"); }
  void EndObject() override { Add("EndObject"); }
  void BeginArray() override { Add("BeginArray"); }
  void EndArray() override { Add("EndArray"); }
  void BeginName() override { Add("BeginName"); }
  void EndName() override { Add("EndName"); }
  void BeginString() override { Add("BeginString"); }
  void EndString() override { Add("EndString"); }
  void Text(UTextRange<UTF8> piece) override {
    std::string bytes(piece.begin(), piece.end());
    if (!events.empty() && events.back().rfind("Text:", 0) == 0) {
      events.back() += bytes;
    } else {
      Add("Text:" + bytes);
    }
  }
  void Integer(std::int64_t value) override { Add("Integer:" + std::to_string(value)); }
  void UnsignedInteger(std::uint64_t value) override {
    Add("UnsignedInteger:" + std::to_string(value));
  }
  void Float(double value) override { Add("Float:" + FloatBits(value)); }
  void Bool(bool value) override { Add(value ? "Bool:true" : "Bool:false"); }
  void Null() override { Add("Null"); }

 private:
  void Add(std::string event) { events.push_back(std::move(event)); }
};

// Feeds the text to a parser in pieces of the given sizes (the last size
// repeats; 0 means the whole text) and returns the events; an exception is
// recorded as the last event "throw:<type name>".
inline std::vector<std::string> ParseEvents(const std::string& text, std::vector<std::size_t> sizes) {
  EventRecorder recorder;
  JSONParser parser;
  parser.SetReceiver(&recorder);
  try {
    parser.Begin(0);
    std::size_t at = 0;
    std::size_t index = 0;
    while (at < text.size()) {
      std::size_t size = sizes[index < sizes.size() ? index : sizes.size() - 1];
      ++index;
      if (size == 0 || size > text.size() - at) size = text.size() - at;
      parser.Receive(text.data() + at, text.data() + at + size);
      at += size;
    }
    parser.End();
  } catch (const DebuggableException& e) {
    recorder.events.push_back(std::string("throw:") + e.what());
  }
  return recorder.events;
}

// The reference script's standard output for the arguments.
inline std::string RunReferenceScript(const std::string& arguments) {
  std::string folder;
  if (const char* source = std::getenv("OXL_TEST_SOURCE_DIR")) {
    folder = std::string(source) + "/tests/base/json";
  } else {
    folder = __FILE__;
    folder.erase(folder.find_last_of('/'));
  }
  std::string command = "python3 '" + folder + "/json_reference.py' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return "";
  }
  std::string output;
  char buffer[65536];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) != 0) output.append(buffer, count);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return output;
}

// The lines of a text, each split at its first TAB.
inline std::vector<std::pair<std::string, std::string>> TabbedLines(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::size_t tab = text.find('\t', at);
    if (tab != std::string::npos && tab < end) {
      lines.emplace_back(text.substr(at, tab - at), text.substr(tab + 1, end - tab - 1));
    }
    at = end + 1;
  }
  return lines;
}

}  // namespace json_test
