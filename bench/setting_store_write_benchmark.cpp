// Writing 1,000 settings through the setting store, as an installer that
// seeds a computer's settings would: each iteration writes 1,000 dated
// settings of one subsection into a fresh machine hive. The counter
// "per_write" is the real time of one SetValue.
//
// The hives live in a fresh directory under $OXL_BENCH_DIR, $TMPDIR or /tmp
// (named by OXL_WIN32_ROOT while the program runs), removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "win32/registry.h"
#include "base/settings/windows_setting_store.h"

namespace {

constexpr int kSettings = 1000;
constexpr TimePoint kDate = 1'797'270'260'000'000;

std::string BenchDirectory() {
  for (const char* variable : {"OXL_BENCH_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

UTextRange<UTF8> Range(const std::string& text) {
  return UTextRange<UTF8>(text.data(), text.data() + text.size());
}

void BM_SetValue1000Settings(benchmark::State& state) {
  std::string root = BenchDirectory() + "/oxl-settings-XXXXXX";
  if (::mkdtemp(root.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  ::setenv("OXL_WIN32_ROOT", root.c_str(), 1);
  WindowsPlatform::WindowsSettingStore store(win32::HKEY_LOCAL_MACHINE,
                                             "Software\\Quillon\\TessaryClient\\Settings");
  std::string names[kSettings];
  std::string values[kSettings];
  for (int i = 0; i < kSettings; ++i) {
    names[i] = "_Bench_Module_Variable" + std::to_string(i);
    values[i] = "value number " + std::to_string(i);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(root + "/machine");
    state.ResumeTiming();
    for (int i = 0; i < kSettings; ++i) {
      if (!store.SetValue("Client", Range(names[i]), Range(values[i]), kDate, nullptr)) {
        state.SkipWithError("SetValue failed");
        break;
      }
    }
  }
  state.counters["per_write"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kSettings,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  ::unsetenv("OXL_WIN32_ROOT");
  std::filesystem::remove_all(root);
}

}  // namespace

BENCHMARK(BM_SetValue1000Settings)->Unit(benchmark::kMillisecond)->UseRealTime();
