// Copying a large file through the pipeline: a FileReader pumped by
// TransferData (its 4096-byte chunks) into a FileDataSink, against
// `cat src > dst` and a plain loop of 64 KiB read(2)/write(2) calls, in the
// same run.
//
// BM_FileCopy/flush:0 leaves the final flush out on every side (the sink's
// End, which flushes the file to the disk, is skipped); BM_FileCopy/flush:1
// includes it (`cat` followed by sync(1) of the copy, the loop followed by
// fsync(2)). Each iteration copies the file with all three, one after the
// other; the counters give the pipeline's time as a multiple of each peer's
// (vs_cat, vs_loop), the same for the processor time the copies took, user
// and system (vs_cat_cpu, vs_loop_cpu: steadier than elapsed time on a busy
// machine), and the process's peak resident memory before and after the
// copies, which must not grow with the file.
//
// BM_CopyOnce/0 (the pipeline without the flush) and BM_CopyOnce/1 (the
// loop) copy the file once and nothing else, for counting system calls:
// bench/file_copy_syscalls runs them and cat under strace -c.
//
// The file (1 GiB unless OXL_BENCH_FILE_MIB says otherwise) is made in a
// fresh directory under $OXL_BENCH_DIR, $TMPDIR or /tmp, and removed with
// the copies when the program ends; OXL_BENCH_SOURCE names an existing file
// to copy instead.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/files/file_data_sink.h"
#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/files/file_writer.h"
#include "base/pipeline/data_pumps.h"

namespace {

using Clock = std::chrono::steady_clock;
using WindowsPlatform::FileReadingPath;
using WindowsPlatform::FileWritingPath;

FileLocation At(const std::string& path) {
  return FileLocation(UTextRange<UTF8>(std::string_view(path)));
}

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The directory of the copies, with the source file; removed at exit.
class Workspace {
 public:
  static Workspace& Get() {
    static Workspace workspace;
    return workspace;
  }

  const std::string& Source() const { return source_; }
  std::string Target(const char* name) const { return directory_ + "/" + name; }
  std::uint64_t Size() const { return size_; }

  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

 private:
  Workspace() {
    const char* base = std::getenv("OXL_BENCH_DIR");
    if (base == nullptr || *base == '\0') base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/oxl-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    const char* given = std::getenv("OXL_BENCH_SOURCE");
    if (given != nullptr && *given != '\0') {
      source_ = given;
      size_ = std::filesystem::file_size(source_);
      return;
    }
    const char* mib = std::getenv("OXL_BENCH_FILE_MIB");
    size_ = std::uint64_t(mib != nullptr ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
    source_ = directory_ + "/source";
    // Incompressible bytes, written a mebibyte at a time.
    FileWritingPath out(At(source_));
    FileWriter writer(out, 0);
    std::vector<std::uint8_t> block(1 << 20);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (std::uint64_t done = 0; done < size_; done += block.size()) {
      for (std::size_t i = 0; i < block.size(); i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        for (int b = 0; b != 8; ++b) block[i + b] = static_cast<std::uint8_t>(state >> (8 * b));
      }
      writer.Write(block.data(), block.data() + block.size());
    }
    out.Close();
  }

  std::string directory_;
  std::string source_;
  std::uint64_t size_ = 0;
};

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// User and system time of this process (RUSAGE_SELF) or of its waited-for
// children (RUSAGE_CHILDREN), in seconds.
double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Elapsed and processor seconds of one copy.
struct Cost {
  double elapsed = 0;
  double processor = 0;
  Cost& operator+=(const Cost& other) {
    elapsed += other.elapsed;
    processor += other.processor;
    return *this;
  }
};

// The cost of a copy made by this process.
template <class Copy>
Cost Measure(Copy copy) {
  const double processor = ProcessorSeconds(RUSAGE_SELF);
  const Clock::time_point start = Clock::now();
  copy();
  return {Seconds(start), ProcessorSeconds(RUSAGE_SELF) - processor};
}

// `cat src > dst`, with `sync dst` (an fsync of the copy) when flushing; the
// processor time is that of the shell and the commands it ran.
Cost CatCopy(const std::string& from, const std::string& to, bool flush) {
  std::string command = "cat '" + from + "' > '" + to + "'";
  if (flush) command += " && sync '" + to + "'";
  const double processor = ProcessorSeconds(RUSAGE_CHILDREN);
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command + " failed");
  return {Seconds(start), ProcessorSeconds(RUSAGE_CHILDREN) - processor};
}

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed: " + std::strerror(errno));
}

// The plain loop: 64 KiB read(2) and write(2) calls, fsync(2) when flushing.
void LoopCopy(const std::string& from, const std::string& to, bool flush) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  Check(in >= 0, "open");
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  Check(out >= 0, "open");
  std::vector<char> buffer(64 << 10);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    Check(n >= 0, "read");
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t written = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
      Check(written > 0, "write");
      done += written;
    }
  }
  if (flush) Check(::fsync(out) == 0, "fsync");
  ::close(in);
  Check(::close(out) == 0, "close");
}

// The sink without its final flush.
class UnflushedFileDataSink : public FileDataSink {
 public:
  void End() override {}
};

// FileReader -> TransferData -> FileDataSink, with or without the flush at
// the end of the stream.
void PipelineCopy(const std::string& from, const std::string& to, bool flush) {
  FileReadingPath in(At(from), false);
  FileWritingPath out(At(to));
  FileReader reader(in, 0);
  FileDataSink flushing;
  UnflushedFileDataSink unflushed;
  FileDataSink& sink = flush ? flushing : unflushed;
  sink.Attach(out, 0);
  TransferData(reader, sink);
  out.Close();
}

void BM_FileCopy(benchmark::State& state) {
  Workspace& workspace = Workspace::Get();
  const bool flush = state.range(0) != 0;
  const std::string source = workspace.Source();
  const std::string target = workspace.Target("copy");
  const double rssBefore = PeakRssMiB();
  Cost cat, loop, pipeline;
  for (auto _ : state) {
    // Each copy starts with no dirty data waiting to be written back, so that
    // none pays for the writeback of what came before it.
    ::sync();
    cat += CatCopy(source, target, flush);
    std::filesystem::remove(target);
    ::sync();
    loop += Measure([&] { LoopCopy(source, target, flush); });
    std::filesystem::remove(target);
    ::sync();
    const Cost copy = Measure([&] { PipelineCopy(source, target, flush); });
    pipeline += copy;
    state.SetIterationTime(copy.elapsed);
    if (std::filesystem::file_size(target) != workspace.Size()) {
      state.SkipWithError("the copy has the wrong size");
    }
    std::filesystem::remove(target);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(workspace.Size() * state.iterations()));
  state.counters["file_MiB"] = static_cast<double>(workspace.Size() >> 20);
  state.counters["cat_s"] = cat.elapsed / iterations;
  state.counters["loop_s"] = loop.elapsed / iterations;
  state.counters["pipeline_s"] = pipeline.elapsed / iterations;
  state.counters["vs_cat"] = pipeline.elapsed / cat.elapsed;
  state.counters["vs_loop"] = pipeline.elapsed / loop.elapsed;
  state.counters["vs_cat_cpu"] = pipeline.processor / cat.processor;
  state.counters["vs_loop_cpu"] = pipeline.processor / loop.processor;
  state.counters["peak_rss_before_MiB"] = rssBefore;
  state.counters["peak_rss_after_MiB"] = PeakRssMiB();
}

BENCHMARK(BM_FileCopy)
    ->ArgName("flush")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 0: the pipeline without the final flush; 1: the 64 KiB loop.
void BM_CopyOnce(benchmark::State& state) {
  Workspace& workspace = Workspace::Get();
  const std::string target = workspace.Target("copy");
  for (auto _ : state) {
    ::sync();
    const Cost copy = Measure([&] {
      if (state.range(0) == 0) {
        PipelineCopy(workspace.Source(), target, false);
      } else {
        LoopCopy(workspace.Source(), target, false);
      }
    });
    state.SetIterationTime(copy.elapsed);
    std::filesystem::remove(target);
  }
}

BENCHMARK(BM_CopyOnce)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
