// Reading JSON documents into trees: our reader against nlohmann-json and
// RapidJSON's DOM (with full-precision numbers, as ours reads them), on the
// three public documents of the shared benchmark data (twitter: text and
// Unicode; citm_catalog: objects and integers; canada: floating point) and
// on a generated document shaped like a server's answer.
//
// Per document and reader:
// - <doc>/parse/<reader>: text to tree; the tree is released outside the
//   timing. The counter peak_heap_KiB is the most heap that one parse (in an
//   untimed run before the first timed ones) had in use at once: tree, stacks
//   and buffers together.
// - <doc>/parse_release/<reader>: text to tree, then the tree released.
// - <doc>/events/oxl: our parser alone, with a receiver that does nothing,
//   to show what building the tree costs.
// bench/compare_medians.py turns a run's JSON output into ratios.
//
// The documents are read from $OXL_BENCH_JSON_DIR, by default the shared
// benchmark data next to the source tree. The generated document is 1 MB, or
// $OXL_BENCH_RECORDS_MB megabytes (100 shows the heap of a large answer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "base/json/json_parser.h"
#include "base/json/json_reading.h"
#include "bench/heap_usage.h"

namespace {

// A generated document: an array of records with names, texts, integers,
// floats, booleans, nulls and small nested arrays.
std::string GeneratedDocument() {
  const char* megabytes = std::getenv("OXL_BENCH_RECORDS_MB");
  const std::size_t size = 1000000 * (megabytes != nullptr ? std::strtoul(megabytes, nullptr, 10) : 1);
  std::mt19937 random(1);
  auto word = [&random] {
    std::string w;
    for (unsigned i = 4 + random() % 12; i != 0; --i) w += static_cast<char>('a' + random() % 26);
    return w;
  };
  std::string doc = "[";
  while (doc.size() < size) {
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
}

// The text of a document by name; empty when its file cannot be read.
const std::string& Document(const std::string& name) {
  static std::map<std::string, std::string> loaded;
  auto found = loaded.find(name);
  if (found != loaded.end()) return found->second;
  std::string text;
  if (name == "records") {
    text = GeneratedDocument();
  } else {
    const char* dir = std::getenv("OXL_BENCH_JSON_DIR");
    std::ifstream in(std::string(dir != nullptr ? dir : OXL_BENCH_JSON_DIR) + "/" + name + ".json",
                     std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
  }
  return loaded.emplace(name, std::move(text)).first->second;
}

// One reader: Parse returns the tree, which the caller releases by letting
// it go.
struct Oxl {
  static SharingPtr<JSONValue> Parse(const std::string& text) {
    return ParseJSON(UTextRange<UTF8>(text));
  }
};

struct Nlohmann {
  static nlohmann::json Parse(const std::string& text) { return nlohmann::json::parse(text); }
};

struct RapidJSON {
  static rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document value;
    value.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (value.HasParseError()) throw std::runtime_error("RapidJSON parse error");
    return value;
  }
};

template <class Reader>
void ParseOnly(benchmark::State& state, const std::string& name) {
  const std::string& text = Document(name);
  if (text.empty()) return state.SkipWithError("document not found (OXL_BENCH_JSON_DIR)");
  // Only the first parse of the process is counted: our trees' storage
  // blocks, once released, are kept for the next trees and are not counted
  // again when taken. Run one document's parse/oxl per process
  // (--benchmark_filter) for its peak.
  static std::map<std::string, std::size_t> firstPeaks;
  if (firstPeaks.find(name) == firstPeaks.end()) {
    bench::StartHeapCounting();
    {
      auto tree = Reader::Parse(text);
      benchmark::DoNotOptimize(&tree);
    }
    firstPeaks[name] = bench::StopHeapCounting();
  }
  const std::size_t peak = firstPeaks[name];
  for (auto _ : state) {
    // Made in place, so that no copy or move of the tree is timed.
    auto* tree = new auto(Reader::Parse(text));
    benchmark::DoNotOptimize(tree);
    state.PauseTiming();
    delete tree;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["peak_heap_KiB"] = static_cast<double>(peak) / 1024.0;
}

template <class Reader>
void ParseRelease(benchmark::State& state, const std::string& name) {
  const std::string& text = Document(name);
  if (text.empty()) return state.SkipWithError("document not found (OXL_BENCH_JSON_DIR)");
  for (auto _ : state) {
    auto tree = Reader::Parse(text);
    benchmark::DoNotOptimize(&tree);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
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

void EventsOnly(benchmark::State& state, const std::string& name) {
  const std::string& text = Document(name);
  if (text.empty()) return state.SkipWithError("document not found (OXL_BENCH_JSON_DIR)");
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
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
  for (const char* document : {"twitter", "citm_catalog", "canada", "records"}) {
    const std::string name = document;
    auto add = [&name](const char* kind, const char* reader, auto function) {
      benchmark::RegisterBenchmark((name + "/" + kind + "/" + reader).c_str(), function, name)
          ->Unit(benchmark::kMillisecond);
    };
    add("parse", "oxl", ParseOnly<Oxl>);
    add("parse", "nlohmann", ParseOnly<Nlohmann>);
    add("parse", "rapidjson", ParseOnly<RapidJSON>);
    add("parse_release", "oxl", ParseRelease<Oxl>);
    add("parse_release", "nlohmann", ParseRelease<Nlohmann>);
    add("parse_release", "rapidjson", ParseRelease<RapidJSON>);
    add("events", "oxl", EventsOnly);
  }
  return true;
}();

}  // namespace
