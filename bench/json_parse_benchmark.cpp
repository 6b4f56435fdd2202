// Reading a JSON document of about 1 MB into a tree: our reader against
// nlohmann-json and RapidJSON (with full-precision numbers, as ours reads
// them). A fourth case runs our parser alone, with a receiver that does
// nothing, to show what the tree costs.
#include <cstdint>
#include <random>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "base/json/json_parser.h"
#include "base/json/json_reading.h"

namespace {

// A document shaped like a server's answer: an array of records with names,
// texts, integers, floats, booleans, nulls and small nested arrays.
const std::string& Document() {
  static const std::string text = [] {
    std::mt19937 random(1);
    auto word = [&random] {
      std::string w;
      for (unsigned i = 4 + random() % 12; i != 0; --i) w += static_cast<char>('a' + random() % 26);
      return w;
    };
    std::string doc = "[";
    while (doc.size() < 1000000) {
      if (doc.size() > 1) doc += ',';
      doc += "{\"id\":" + std::to_string(random()) + ",\"name\":\"" + word() + " " + word() +
             "\",\"description\":\"" + word() + " \\\"" + word() + "\\\" \\u00e9t\\u00e9 " +
             word() + "\\n\",\"score\":" + std::to_string(random() % 100000) + "." +
             std::to_string(random() % 1000) + ",\"ratio\":" + std::to_string(random() % 10) +
             "." + std::to_string(random()) + "e-" + std::to_string(random() % 20) +
             ",\"active\":" + (random() % 2 ? "true" : "false") + ",\"parent\":null," +
             "\"tags\":[\"" + word() + "\",\"" + word() + "\",\"" + word() + "\"]," +
             "\"counts\":[" + std::to_string(random() % 1000) + "," +
             std::to_string(random() % 1000) + "," + std::to_string(random() % 1000) + "]}";
    }
    return doc + "]";
  }();
  return text;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Document().size()));
}

void OxlParseJSON(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    SharingPtr<JSONValue> value = ParseJSON(UTextRange<UTF8>(text));
    benchmark::DoNotOptimize(value.Get());
  }
  Report(state);
}

class IgnoreJSONEvents : public JSONReceiver {
 public:
  void BeginDocument() override {}
  void EndDocument() override {}
  void BeginObject() override {}
  void EndObject() override {}
  void BeginArray() override {}
  void EndArray() override {}
  void BeginName() override {}
  void EndName() override {}
  void BeginString() override {}
  void EndString() override {}
  void Text(UTextRange<UTF8> piece) override { benchmark::DoNotOptimize(piece.begin()); }
  void Integer(std::int64_t) override {}
  void UnsignedInteger(std::uint64_t) override {}
  void Float(double) override {}
  void Bool(bool) override {}
  void Null() override {}
};

void OxlParserEventsOnly(benchmark::State& state) {
  const std::string& text = Document();
  IgnoreJSONEvents events;
  JSONParser parser;
  parser.SetReceiver(&events);
  for (auto _ : state) {
    parser.Begin(0);
    // The pieces TransferData would deliver.
    for (std::size_t at = 0; at < text.size(); at += 4096) {
      std::size_t end = at + 4096 < text.size() ? at + 4096 : text.size();
      parser.Receive(text.data() + at, text.data() + end);
    }
    parser.End();
  }
  Report(state);
}

void NlohmannParse(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value.size());
  }
  Report(state);
}

void RapidJSONParse(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    rapidjson::Document value;
    value.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    benchmark::DoNotOptimize(value.HasParseError());
  }
  Report(state);
}

}  // namespace

BENCHMARK(OxlParseJSON)->Unit(benchmark::kMillisecond);
BENCHMARK(OxlParserEventsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(RapidJSONParse)->Unit(benchmark::kMillisecond);
