// Building a text from many short appends: CopiedUString<UTF8> against
// std::string. Both start empty and grow by their own rules.
#include <string>

#include <benchmark/benchmark.h>

#include "base/strings/copied_ustring.h"

namespace {

// Short pieces of the sizes a formatter or a JSON writer appends.
const char* const kPieces[] = {"{", "\"name\"", ":", " ", "\"value\"", ",", "12345",
                               "\n", "true", "\"a somewhat longer piece\"", "}", "x"};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

// One iteration builds a whole text from empty, so constructing the string, growing it and freeing
// it are all timed. The argument of the run is the number of appends, not of bytes.
template <class String, class Append>
void BuildText(benchmark::State& state, Append append) {
  const auto appends = static_cast<std::size_t>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    String text;
    for (std::size_t i = 0; i != appends; ++i) append(text, kPieces[i % kPieceCount]);
    // Summed over all iterations, as SetBytesProcessed expects a total. The pieces hold 54 bytes
    // together, so 16 appends take the full round and its first four again: 54 + 9 = 63 bytes for
    // each iteration.
    bytes += text.size_hint();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// The two wrappers give both string types the same size_hint, which BuildText needs to count bytes
// without knowing the type.
struct UString : CopiedUString<UTF8> {
  std::size_t size_hint() const { return Length(); }
};
struct StdString : std::string {
  std::size_t size_hint() const { return size(); }
};

void CopiedUStringAppends(benchmark::State& state) {
  BuildText<UString>(state, [](UString& text, const char* piece) { text.Append(piece); });
}

void StdStringAppends(benchmark::State& state) {
  BuildText<StdString>(state, [](StdString& text, const char* piece) { text.append(piece); });
}

// Only the first character of each piece is appended, so bytes equal appends and the cost of a
// single-unit append shows without block copies.
void CopiedUStringUnitAppends(benchmark::State& state) {
  BuildText<UString>(state, [](UString& text, const char* piece) { text += piece[0]; });
}

void StdStringUnitAppends(benchmark::State& state) {
  BuildText<StdString>(state, [](StdString& text, const char* piece) { text += piece[0]; });
}

BENCHMARK(CopiedUStringAppends)->Arg(16)->Arg(1000)->Arg(100000);
BENCHMARK(StdStringAppends)->Arg(16)->Arg(1000)->Arg(100000);
BENCHMARK(CopiedUStringUnitAppends)->Arg(1000)->Arg(100000);
BENCHMARK(StdStringUnitAppends)->Arg(1000)->Arg(100000);

}  // namespace
