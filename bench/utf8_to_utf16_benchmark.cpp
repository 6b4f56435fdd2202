// UTF-8 to UTF-16 conversion of a few MB of mixed-script text: UTF8ToUTF16
// (two passes through the code-page conversion: size, then convert into an
// exact buffer) against ICU's u_strFromUTF8 into a worst-case buffer.
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <cstddef>
#include <memory>
#include <string>

#include "base/errors/utf_conversions.h"

namespace {

// About 4 MB cycling through ASCII, Latin, Cyrillic, CJK and emoji words.
const std::string& MixedText() {
  static const std::string text = [] {
    const char* words[] = {
        "plain ASCII words, digits 0123456789 and punctuation; ",
        "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, fa\xC3\xA7" "ade, na\xC3\xAFve ",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80 ",
        "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xE3\x81\xA8\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ",
        "\xF0\x9F\x98\x80\xF0\x9F\x9A\x80\xF0\x9F\x8C\x8D ",
    };
    std::string result;
    for (std::size_t i = 0; result.size() < 4u << 20; ++i) result += words[(i * 7 + i / 5) % 5];
    return result;
  }();
  return text;
}

void BM_UTF8ToUTF16(benchmark::State& state) {
  const std::string& text = MixedText();
  UTextRange<UTF8> range(text.data(), text.data() + text.size());
  for (auto _ : state) {
    CopiedUString<UTF16> wide = UTF8ToUTF16(range);
    benchmark::DoNotOptimize(wide.Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UTF8ToUTF16)->Unit(benchmark::kMillisecond);

void BM_ICU_u_strFromUTF8(benchmark::State& state) {
  const std::string& text = MixedText();
  const auto length = static_cast<int32_t>(text.size());
  for (auto _ : state) {
    std::unique_ptr<UChar[]> wide(new UChar[text.size()]);
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(wide.get(), length, &written, text.data(), length, &status);
    if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
    benchmark::DoNotOptimize(wide.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ICU_u_strFromUTF8)->Unit(benchmark::kMillisecond);

}  // namespace
