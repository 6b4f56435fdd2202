// The cost of writing settings through the setting store.
//
// BM_SetValueBesideFloor/<settings>: one dated SetValue that changes one
// setting of a machine hive seeded with that many settings (200 make a hive
// of about 35 KB, 1000 one of about 173 KB), timed in alternation with its
// floor: writing the hive's bytes to a new file beside it, flushing it,
// renaming it over a file and flushing the directory, which is what any
// crash-safe replacement of the file costs. Counters (medians over the
// pairs, in microseconds): write_us and write_cpu_us for SetValue,
// floor_us and floor_cpu_us for the floor, ratio = write_us / floor_us, and
// hive_KB, the hive's size.
//
// BM_SetValue1000Settings: 1,000 dated settings of one subsection written
// into a fresh machine hive, as an installer that seeds a computer's
// settings would. The counter "per_write" is the real time of one SetValue.
//
// The hives live in a fresh directory under $OXL_BENCH_DIR, $TMPDIR or /tmp
// (named by OXL_WIN32_ROOT while the program runs), removed afterwards.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "base/settings/windows_setting_store.h"
#include "win32/error_codes.h"
#include "win32/registry.h"
#include "win32/registry_write_batch.h"

namespace {

constexpr TimePoint kDate = 1'797'270'260'000'000;
constexpr TimePoint kSecond = 1'000'000;
const char kStorePath[] = "Software\\Quillon\\TessaryClient\\Settings";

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

std::string SettingName(int index) { return "_Bench_Module_Variable" + std::to_string(index); }

// A fresh directory named by OXL_WIN32_ROOT while the object lives.
class BenchRoot {
 public:
  BenchRoot() : path_(BenchDirectory() + "/oxl-settings-XXXXXX") {
    if (::mkdtemp(path_.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    ::setenv("OXL_WIN32_ROOT", path_.c_str(), 1);
  }
  ~BenchRoot() {
    ::unsetenv("OXL_WIN32_ROOT");
    std::filesystem::remove_all(path_);
  }
  BenchRoot(const BenchRoot&) = delete;
  BenchRoot& operator=(const BenchRoot&) = delete;

  const std::string& Path() const { return path_; }
  std::string MachineRegistry() const { return path_ + "/machine/registry"; }

 private:
  std::string path_;
};

struct Times {
  double wall = 0;     // microseconds
  double process = 0;  // microseconds of processor time
};

double Microseconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

template <class Work>
Times Measure(Work work) {
  const double wall = Microseconds(CLOCK_MONOTONIC);
  const double process = Microseconds(CLOCK_PROCESS_CPUTIME_ID);
  work();
  return Times{Microseconds(CLOCK_MONOTONIC) - wall,
               Microseconds(CLOCK_PROCESS_CPUTIME_ID) - process};
}

double Median(std::vector<double> samples) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  return samples.size() % 2 != 0 ? samples[middle]
                                 : (samples[middle - 1] + samples[middle]) / 2;
}

// The floor: the bytes written to a new file in the directory, flushed,
// renamed over target and the directory flushed.
void ReplaceFloor(const std::string& directory, const std::string& bytes) {
  std::string temporary = directory + "/.floor.XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("mkostemp failed");
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t done = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (done <= 0) throw std::runtime_error("write failed");
    written += static_cast<std::size_t>(done);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("fsync failed");
  if (::rename(temporary.c_str(), (directory + "/floor").c_str()) != 0) {
    throw std::runtime_error("rename failed");
  }
  const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directoryFd < 0 || ::fsync(directoryFd) != 0) throw std::runtime_error("fsync failed");
  ::close(directoryFd);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_SetValueBesideFloor(benchmark::State& state) {
  const int settings = static_cast<int>(state.range(0));
  BenchRoot root;
  WindowsPlatform::WindowsSettingStore store(win32::HKEY_LOCAL_MACHINE, kStorePath);
  {
    // The seed is written as one hive write.
    win32::RegistryWriteBatch batch;
    for (int i = 0; i < settings; ++i) {
      const std::string name = SettingName(i);
      const std::string value = "value number " + std::to_string(i);
      if (!store.SetValue("Client", Range(name), Range(value), kDate, nullptr)) {
        state.SkipWithError("seeding failed");
        return;
      }
    }
    if (batch.Commit() != win32::ERROR_SUCCESS) {
      state.SkipWithError("seeding failed");
      return;
    }
  }
  const std::string hive = ReadWholeFile(root.MachineRegistry() + "/HKEY_LOCAL_MACHINE.reg");

  std::vector<double> writeWall, writeProcess, floorWall, floorProcess;
  int round = 0;
  for (auto _ : state) {
    const Times floor = Measure([&] { ReplaceFloor(root.MachineRegistry(), hive); });
    ++round;
    const std::string name = SettingName(round % settings);
    const std::string value = "value number " + std::to_string(round);
    bool written = false;
    const Times write = Measure([&] {
      written = store.SetValue("Client", Range(name), Range(value), kDate + round * kSecond,
                               nullptr);
    });
    if (!written) {
      state.SkipWithError("SetValue failed");
      break;
    }
    state.SetIterationTime(write.wall / 1e6);
    writeWall.push_back(write.wall);
    writeProcess.push_back(write.process);
    floorWall.push_back(floor.wall);
    floorProcess.push_back(floor.process);
  }
  const double write = Median(writeWall);
  const double floor = Median(floorWall);
  state.counters["write_us"] = write;
  state.counters["write_cpu_us"] = Median(writeProcess);
  state.counters["floor_us"] = floor;
  state.counters["floor_cpu_us"] = Median(floorProcess);
  state.counters["ratio"] = floor > 0 ? write / floor : 0;
  state.counters["hive_KB"] = static_cast<double>(hive.size()) / 1000;
}

void BM_SetValue1000Settings(benchmark::State& state) {
  constexpr int kSettings = 1000;
  BenchRoot root;
  WindowsPlatform::WindowsSettingStore store(win32::HKEY_LOCAL_MACHINE, kStorePath);
  std::vector<std::string> names, values;
  for (int i = 0; i < kSettings; ++i) {
    names.push_back(SettingName(i));
    values.push_back("value number " + std::to_string(i));
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(root.Path() + "/machine");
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
}

}  // namespace

BENCHMARK(BM_SetValueBesideFloor)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(2.0);
BENCHMARK(BM_SetValue1000Settings)->Unit(benchmark::kMillisecond)->UseRealTime();
