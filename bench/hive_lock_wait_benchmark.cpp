// How long a reader of the machine hive waits for its lock while 8 writer
// processes change the hive in a loop, each holding the lock for a set time
// per write, against that one hold: the reader queues with the writers, so
// its wait stays near a few holds rather than growing with their number.
// Counters: the time a writer sleeps under the lock (sleep_ms) and one
// write's whole hold measured alone (one_hold_ms, the flushes included), and
// the reader's wait per read after a change, median and worst (ms). A reader
// that queues fairly behind 8 writers waits about 8 holds at worst.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "win32/registry.h"
#include "win32/registry_write_batch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 8;

// One write that holds the hive's lock for `hold` before it changes it.
void WriteOnce(win32::HKEY key, std::chrono::milliseconds hold, win32::DWORD n) {
  win32::RegistryWriteBatch batch;
  win32::HoldRegistryHive(key);
  std::this_thread::sleep_for(hold);
  win32::RegSetValueExW(key, u"n", 0, win32::REG_DWORD, reinterpret_cast<const win32::BYTE*>(&n),
                        4);
  batch.Commit();
}

// A writer process: writes for ever.
[[noreturn]] void Write(std::chrono::milliseconds hold) {
  win32::HKEY key = nullptr;
  win32::RegCreateKeyExW(win32::HKEY_LOCAL_MACHINE, u"Software\\Bench", 0, nullptr, 0,
                         win32::KEY_ALL_ACCESS, nullptr, &key, nullptr);
  for (win32::DWORD n = 0;; ++n) WriteOnce(key, hold, n);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The machine state's root, one for the whole run: the layer finds its
// places once.
// Removed when the run ends.
struct BenchRoot {
  std::string path;
  ~BenchRoot() { std::filesystem::remove_all(path); }
};

const std::string& Root() {
  static const BenchRoot root{[] {
    char pattern[] = "/tmp/oxl-bench-hive-XXXXXX";
    const std::string made = ::mkdtemp(pattern);
    ::setenv("OXL_WIN32_ROOT", made.c_str(), 1);
    return made;
  }()};
  return root.path;
}

// The hive file's modification time, in nanoseconds.
long long Modified(const std::string& hive) {
  struct stat info = {};
  if (::stat(hive.c_str(), &info) != 0) return 0;
  return info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
}

void BM_ReaderWaitUnderLoopingWriters(benchmark::State& state) {
  const std::string hive = Root() + "/machine/registry/HKEY_LOCAL_MACHINE.reg";
  const std::chrono::milliseconds hold(state.range(0));
  {
    win32::HKEY key = nullptr;
    win32::RegCreateKeyExW(win32::HKEY_LOCAL_MACHINE, u"Software\\Bench", 0, nullptr, 0,
                           win32::KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // One writer's hold as it is here, the write's flushes included.
    std::vector<double> holds;
    for (win32::DWORD n = 0; n < 20; ++n) {
      const auto start = Clock::now();
      WriteOnce(key, hold, n);
      holds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["one_hold_ms"] = Median(holds);
    win32::RegCloseKey(key);
  }
  std::vector<pid_t> writers;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) Write(hold);
    writers.push_back(pid);
  }
  win32::HKEY key = nullptr;
  win32::RegOpenKeyExW(win32::HKEY_LOCAL_MACHINE, u"Software\\Bench", 0, win32::KEY_READ, &key);
  std::vector<double> waits;
  long long seen = Modified(hive);
  for (auto _ : state) {
    // Each read comes after a writer's change, so that it reads the file
    // (under the lock) rather than the hive kept from the last read.
    state.PauseTiming();
    while (Modified(hive) == seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    state.ResumeTiming();
    win32::DWORD n = 0, size = 4;
    const auto start = Clock::now();
    const auto status = win32::RegQueryValueExW(key, u"n", nullptr, nullptr,
                                                reinterpret_cast<win32::BYTE*>(&n), &size);
    waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (status != 0 && status != 2) state.SkipWithError("a read failed");
    benchmark::DoNotOptimize(n);
    seen = Modified(hive);
  }
  for (const pid_t pid : writers) ::kill(pid, SIGKILL);
  for (const pid_t pid : writers) ::waitpid(pid, nullptr, 0);
  win32::RegCloseKey(key);
  std::sort(waits.begin(), waits.end());
  state.counters["sleep_ms"] = static_cast<double>(hold.count());
  state.counters["median_ms"] = waits.empty() ? 0 : waits[waits.size() / 2];
  state.counters["worst_ms"] = waits.empty() ? 0 : waits.back();
}
BENCHMARK(BM_ReaderWaitUnderLoopingWriters)
    ->Arg(6)
    ->Arg(25)
    ->Arg(50)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
