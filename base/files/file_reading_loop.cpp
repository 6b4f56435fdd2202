#include "base/files/file_reading_loop.h"

#include <algorithm>

FileReadingLoop::FileReadingLoop(std::uint8_t* bufferBegin, std::uint8_t* bufferEnd,
                                 WindowsPlatform::FileReadingPath& path, std::uint64_t from,
                                 std::uint64_t to)
    : bufferBegin_(bufferBegin),
      bufferEnd_(bufferEnd),
      reader_(path, from),
      chunkBegin_(bufferBegin),
      chunkEnd_(bufferBegin),
      remaining_(to > from ? to - from : 0) {
  if (remaining_ != 0) Fill();
}

FileReadingLoop::FileReadingLoop(std::uint8_t* bufferBegin, std::uint8_t* bufferEnd,
                                 WindowsPlatform::FileReadingPath& path, std::uint64_t from)
    : bufferBegin_(bufferBegin),
      bufferEnd_(bufferEnd),
      reader_(path, from),
      chunkBegin_(bufferBegin),
      chunkEnd_(bufferBegin) {
  const std::uint64_t size = reader_.Cursor().Size();
  // A start beyond the end is a file that ends before the range begins.
  if (from > size) throw FileReadingLoopEndOfFileError();
  remaining_ = size - from;
  if (remaining_ != 0) Fill();
}

FileReadingLoop::~FileReadingLoop() = default;

void FileReadingLoop::Next() {
  remaining_ -= static_cast<std::uint64_t>(chunkEnd_ - chunkBegin_);
  if (remaining_ != 0) Fill();
}

void FileReadingLoop::Fill() {
  if (reader_.AtEnd()) throw FileReadingLoopEndOfFileError();
  const auto room = static_cast<std::uint64_t>(bufferEnd_ - bufferBegin_);
  ByteCursor out{bufferBegin_, bufferBegin_ + std::min(remaining_, room)};
  reader_.Read(out);
  chunkBegin_ = bufferBegin_;
  chunkEnd_ = out.position;
  // A file that shrank after the reader took its size ends here instead of
  // making the caller spin over empty chunks.
  if (chunkEnd_ == chunkBegin_) throw FileReadingLoopEndOfFileError();
}
