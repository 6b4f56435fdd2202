// Base64 of a few megabytes: the codec (whole-range functions, and the
// filters over one large buffer) against OpenSSL's EVP_EncodeBlock and
// EVP_DecodeBlock. Throughput counts the binary bytes on both sides.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "base/codecs/base64.h"
#include "base/codecs/base64_decoder.h"
#include "base/codecs/base64_encoder.h"

namespace {

constexpr std::size_t kSize = 3 << 20;  // 3 MiB, a multiple of 3: no padding

// Built by the first call and shared from then on. The fixed seed gives the same bytes in every
// run, so results can be compared between runs.
const std::vector<std::uint8_t>& Binary() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> data(kSize);
    std::mt19937 random(7);
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
    return data;
  }();
  return bytes;
}

// Encoded once from Binary, so the three decoders read identical input.
const std::string& Text() {
  static const std::string text = Base64Encode(Binary().data(), Binary().data() + kSize);
  return text;
}

const std::uint8_t* TextBytes() { return reinterpret_cast<const std::uint8_t*>(Text().data()); }

// Must follow the timing loop, when the iteration count is final: 10 iterations count as
// 31,457,280 bytes.
void Done(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

// Each iteration also pays for creating and destroying the result string, a cost the filter and
// OpenSSL variants avoid by reusing one buffer.
void EncodeFunction(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = Base64Encode(Binary().data(), Binary().data() + kSize);
    // Nothing reads the result, so without this the compiler could drop the work being measured.
    benchmark::DoNotOptimize(text.data());
  }
  Done(state);
}

void EncodeFilter(benchmark::State& state) {
  std::vector<std::uint8_t> out(Text().size());
  for (auto _ : state) {
    // The encoder and both cursors are set up anew in each iteration, so every pass covers the
    // whole input and writes from the start of the same buffer.
    Base64Encoder encoder;
    ConstByteCursor in{Binary().data(), Binary().data() + kSize};
    ByteCursor cursor{out.data(), out.data() + out.size()};
    encoder.Filter(in, cursor);
    // Finish ends the stream after the last input, so it belongs to the measured work.
    encoder.Finish(cursor);
    benchmark::DoNotOptimize(out.data());
  }
  Done(state);
}

void EncodeOpenSSL(benchmark::State& state) {
  std::vector<std::uint8_t> out(Text().size() + 1);  // and the NUL it writes
  for (auto _ : state) {
    int written = EVP_EncodeBlock(out.data(), Binary().data(), static_cast<int>(kSize));
    benchmark::DoNotOptimize(written);
  }
  Done(state);
}

void DecodeFunction(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = Base64Decode(TextBytes(), TextBytes() + Text().size());
    benchmark::DoNotOptimize(bytes.data());
  }
  Done(state);
}

void DecodeFilter(benchmark::State& state) {
  // Allocated before the loop, so the allocation stays out of the timing.
  std::vector<std::uint8_t> out(kSize);
  for (auto _ : state) {
    Base64Decoder decoder;
    ConstByteCursor in{TextBytes(), TextBytes() + Text().size()};
    ByteCursor cursor{out.data(), out.data() + out.size()};
    decoder.Filter(in, cursor);
    benchmark::DoNotOptimize(out.data());
  }
  Done(state);
}

void DecodeOpenSSL(benchmark::State& state) {
  // EVP_DecodeBlock writes three bytes for every four characters and counts padding as output; as
  // the text has no padding, kSize bytes are enough.
  std::vector<std::uint8_t> out(kSize);
  for (auto _ : state) {
    int written =
        EVP_DecodeBlock(out.data(), TextBytes(), static_cast<int>(Text().size()));
    benchmark::DoNotOptimize(written);
  }
  Done(state);
}

}  // namespace

BENCHMARK(EncodeFunction);
BENCHMARK(EncodeFilter);
BENCHMARK(EncodeOpenSSL);
BENCHMARK(DecodeFunction);
BENCHMARK(DecodeFilter);
BENCHMARK(DecodeOpenSSL);
