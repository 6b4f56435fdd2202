// Copying a large file through the pipeline: a FileReader pumped into a
// FileDataSink (which flushes the copy to the disk at the end), against
// cp(1) on the same file in the same run. Every iteration copies the file
// with cp, with cp followed by sync(1) of the copy (the sink's flush is part
// of its time), and through the pipeline; the counters give the pipeline's
// time as a multiple of each, and the process's peak resident memory before
// and after the copies, which must not grow with the file.
//
// The file (1 GiB unless OXL_BENCH_FILE_MIB says otherwise) is made in a
// fresh directory under $OXL_BENCH_DIR, $TMPDIR or /tmp, and removed with
// the copies when the program ends.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// The directory with the source file; removed at exit.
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

double TimeCommand(const std::string& command) {
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command + " failed");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One copy through the pipeline. chunk 0: TransferData and its own buffer;
// otherwise a pump with a buffer of that many bytes.
double CopyThroughPipeline(const std::string& from, const std::string& to, std::size_t chunk) {
  const Clock::time_point start = Clock::now();
  FileReadingPath in(At(from), false);
  FileWritingPath out(At(to));
  FileReader reader(in, 0);
  FileDataSink sink;
  sink.Attach(out, 0);
  if (chunk == 0) {
    TransferData(reader, sink);
  } else {
    std::vector<std::uint8_t> buffer(chunk);
    sink.Begin();
    while (reader.HasMore()) {
      ByteCursor cursor{buffer.data(), buffer.data() + buffer.size()};
      reader.Read(cursor);
      sink.Receive(buffer.data(), cursor.position);
    }
    sink.End();
  }
  out.Close();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_FileCopy(benchmark::State& state) {
  Workspace& workspace = Workspace::Get();
  const auto chunk = static_cast<std::size_t>(state.range(0));
  const std::string source = workspace.Source();
  const std::string cpTarget = workspace.Target("cp-copy");
  const std::string pipelineTarget = workspace.Target("pipeline-copy");
  const double rssBefore = PeakRssMiB();
  double cp = 0, cpSync = 0, pipeline = 0;
  for (auto _ : state) {
    cp += TimeCommand("cp '" + source + "' '" + cpTarget + "'");
    std::filesystem::remove(cpTarget);
    cpSync += TimeCommand("cp '" + source + "' '" + cpTarget + "' && sync '" + cpTarget + "'");
    std::filesystem::remove(cpTarget);
    const double seconds = CopyThroughPipeline(source, pipelineTarget, chunk);
    pipeline += seconds;
    state.SetIterationTime(seconds);
    if (std::filesystem::file_size(pipelineTarget) != workspace.Size()) {
      state.SkipWithError("the copy has the wrong size");
    }
    std::filesystem::remove(pipelineTarget);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(workspace.Size() * state.iterations()));
  state.counters["file_MiB"] = static_cast<double>(workspace.Size() >> 20);
  state.counters["cp_s"] = cp / static_cast<double>(state.iterations());
  state.counters["cp_sync_s"] = cpSync / static_cast<double>(state.iterations());
  state.counters["vs_cp"] = pipeline / cp;
  state.counters["vs_cp_sync"] = pipeline / cpSync;
  state.counters["peak_rss_before_MiB"] = rssBefore;
  state.counters["peak_rss_after_MiB"] = PeakRssMiB();
}

// 0: TransferData's 4 KiB buffer; 1 MiB: a larger pump buffer.
BENCHMARK(BM_FileCopy)
    ->Arg(0)
    ->Arg(1 << 20)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
