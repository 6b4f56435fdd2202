// FileDataSink: a DataReceiver that writes each stream it receives into an
// open file from a start offset, chunk by chunk as the chunks come, and
// flushes the file to the disk at the end of the stream.
#pragma once

#include <cstdint>

#include "base/files/file_reading_path.h"
#include "base/files/file_writer.h"
#include "base/pipeline/data_receiver.h"

class FileDataSink : public DataReceiver {
 public:
  // No file yet: Attach before the first Begin.
  FileDataSink() noexcept = default;
  ~FileDataSink() override;

  // The file to fill and the offset every stream starts at. The path must
  // outlive the sink.
  void Attach(WindowsPlatform::FileWritingPath& path, std::uint64_t startOffset) noexcept;

  // Starts writing at the start offset. A stream after the first one
  // replaces it: the file is first cut at the start offset, so nothing of a
  // longer earlier stream is left behind.
  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  // Flushes the file's buffers to the disk.
  void End() override;

 private:
  WindowsPlatform::FileWritingPath* path_ = nullptr;
  std::uint64_t startOffset_ = 0;
  FileWriter writer_;
  bool begun_ = false;
};
