// The cost of the sweep that every replacement of a file makes of its
// target's stale temporary files, in a folder of many other files.
//
// BM_Sweep/<files>: RemoveStaleSiblingTemporaries for a target in a folder
// of that many files of other names (a download into a full folder pays
// this before it writes). BM_ReadNames/<files>: its floor, reading the
// folder's names and nothing else. The counter "per_entry" is the time per
// name read.
//
// The folder lives in a fresh directory under $OXL_BENCH_DIR, $TMPDIR or
// /tmp, removed afterwards.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "win32/sibling_temporary.h"

namespace {

std::string BenchDirectory() {
  for (const char* variable : {"OXL_BENCH_DIR", "TMPDIR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "/tmp";
}

// A fresh folder of the given number of empty files, a tenth of them hidden
// (as the temporaries of other targets and the user's dot files are).
class Folder {
 public:
  explicit Folder(long files) : path_(BenchDirectory() + "/oxl-sweep-XXXXXX") {
    if (::mkdtemp(path_.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    for (long i = 0; i < files; ++i) {
      const std::string name = (i % 10 == 0 ? "/.file-" : "/file-") + std::to_string(i) + ".json";
      const int fd = ::open((path_ + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) throw std::runtime_error("cannot create " + name);
      ::close(fd);
    }
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void BM_Sweep(benchmark::State& state) {
  const Folder folder(state.range(0));
  const std::string target = folder.Path() + "/download.json";
  for (auto _ : state) win32::RemoveStaleSiblingTemporaries(target);
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReadNames(benchmark::State& state) {
  const Folder folder(state.range(0));
  for (auto _ : state) {
    DIR* listing = ::opendir(folder.Path().c_str());
    if (listing == nullptr) throw std::runtime_error("opendir failed");
    while (const dirent* entry = ::readdir(listing)) benchmark::DoNotOptimize(entry);
    ::closedir(listing);
  }
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Sweep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNames)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
