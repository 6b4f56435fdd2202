// The JSON reader against Python's json module and float(), on documents and
// numerals the reference script generates.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/json/json_parser.h"
#include "base/json/json_reading.h"
#include "json_test_support.h"

namespace {

using namespace json_test;

// Every document of the corpus reads into the tree json.loads makes of it,
// and gives the same events whole, a byte at a time and in random pieces.
TEST(JSONReference, CorpusMatchesPython) {
  auto lines = TabbedLines(RunReferenceScript("corpus 400"));
  ASSERT_GT(lines.size(), 300u);
  std::mt19937 random(11);
  for (const auto& [hex, expected] : lines) {
    std::string document = FromHex(hex);
    SharingPtr<JSONValue> value;
    try {
      value = ParseJSON(UTextRange<UTF8>(document));
    } catch (const DebuggableException& e) {
      ADD_FAILURE() << e.what() << " for " << document;
      continue;
    }
    EXPECT_EQ(Canonical::Of(*value), expected) << document;

    std::vector<std::string> whole = ParseEvents(document, {0});
    EXPECT_EQ(whole.back(), "EndDocument") << document;
    EXPECT_EQ(ParseEvents(document, {1}), whole) << document;
    std::vector<std::size_t> sizes;
    for (int i = 0; i != 256; ++i) sizes.push_back(1 + random() % 97);
    EXPECT_EQ(ParseEvents(document, sizes), whole) << document;
  }
}

class FloatCollector : public EventRecorder {
 public:
  double value = 0;
  int floats = 0;
  void Float(double v) override {
    value = v;
    ++floats;
  }
};

// Numerals of every kind, the hard cases near the midpoint between two
// doubles included, read as the double float() gives.
TEST(JSONReference, NumeralsMatchPythonFloat) {
  auto lines = TabbedLines(RunReferenceScript("numerals 100000"));
  ASSERT_EQ(lines.size(), 100000u);
  FloatCollector collector;
  JSONParser parser;
  parser.SetReceiver(&collector);
  int mismatches = 0;
  for (const auto& [numeral, bits] : lines) {
    collector.floats = 0;
    parser.Begin(0);
    parser.Receive(numeral.data(), numeral.data() + numeral.size());
    parser.End();
    ASSERT_EQ(collector.floats, 1) << numeral;
    if (FloatBits(collector.value) != bits && ++mismatches <= 10) {
      ADD_FAILURE() << numeral << " gives " << FloatBits(collector.value) << ", Python " << bits;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
