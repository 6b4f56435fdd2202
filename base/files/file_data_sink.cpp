#include "base/files/file_data_sink.h"

FileDataSink::~FileDataSink() = default;

void FileDataSink::Attach(WindowsPlatform::FileWritingPath& path,
                          std::uint64_t startOffset) noexcept {
  path_ = &path;
  startOffset_ = startOffset;
  begun_ = false;
}

void FileDataSink::Begin() {
  // The file was truncated when it was opened; only a later stream finds
  // bytes of its own behind the start offset.
  if (begun_) path_->TruncateAt(startOffset_);
  writer_.Attach(*path_, startOffset_);
  begun_ = true;
}

void FileDataSink::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  writer_.Write(begin, end);
}

void FileDataSink::End() { path_->Flush(); }
