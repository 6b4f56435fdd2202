// How long a reader of the machine hive waits for its lock while 8 writer
// processes change the hive in a loop, each holding the lock for a set time
// per write, against that one hold: the reader queues with the writers, so
// its wait stays near a few holds rather than growing with their number.
// Counters: the hold (ms), and the reader's wait per read, median and worst
// (ms), over the reads of the run.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "win32/registry.h"
#include "win32/registry_write_batch.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 8;

// A writer process: forever, holds the hive for `hold`, then changes it.
[[noreturn]] void Write(std::chrono::milliseconds hold) {
  win32::HKEY key = nullptr;
  win32::RegCreateKeyExW(win32::HKEY_LOCAL_MACHINE, u"Software\\Bench", 0, nullptr, 0,
                         win32::KEY_ALL_ACCESS, nullptr, &key, nullptr);
  for (win32::DWORD n = 0;; ++n) {
    win32::RegistryWriteBatch batch;
    win32::HoldRegistryHive(key);
    std::this_thread::sleep_for(hold);
    win32::RegSetValueExW(key, u"n", 0, win32::REG_DWORD, reinterpret_cast<const win32::BYTE*>(&n),
                          4);
    batch.Commit();
  }
}

void BM_ReaderWaitUnderLoopingWriters(benchmark::State& state) {
  char pattern[] = "/tmp/oxl-bench-hive-XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  ::setenv("OXL_WIN32_ROOT", root.c_str(), 1);
  const std::chrono::milliseconds hold(state.range(0));
  {
    win32::HKEY key = nullptr;
    win32::RegCreateKeyExW(win32::HKEY_LOCAL_MACHINE, u"Software\\Bench", 0, nullptr, 0,
                           win32::KEY_ALL_ACCESS, nullptr, &key, nullptr);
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
  for (auto _ : state) {
    win32::DWORD n = 0, size = 4;
    const auto start = Clock::now();
    const auto status = win32::RegQueryValueExW(key, u"n", nullptr, nullptr,
                                                reinterpret_cast<win32::BYTE*>(&n), &size);
    waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (status != 0 && status != 2) state.SkipWithError("a read failed");
    benchmark::DoNotOptimize(n);
  }
  for (const pid_t pid : writers) ::kill(pid, SIGKILL);
  for (const pid_t pid : writers) ::waitpid(pid, nullptr, 0);
  win32::RegCloseKey(key);
  std::filesystem::remove_all(root);
  std::sort(waits.begin(), waits.end());
  state.counters["hold_ms"] = static_cast<double>(hold.count());
  state.counters["median_ms"] = waits.empty() ? 0 : waits[waits.size() / 2];
  state.counters["worst_ms"] = waits.empty() ? 0 : waits.back();
}
BENCHMARK(BM_ReaderWaitUnderLoopingWriters)
    ->Arg(6)
    ->Arg(25)
    ->Arg(50)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
