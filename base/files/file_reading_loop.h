// FileReadingLoop: reads a byte range of an open file chunk by chunk into a
// buffer of the caller's, one read per chunk:
//
//   FileReadingLoop loop(buffer, buffer + sizeof buffer, path, from, to);
//   for (; loop.Remaining() != 0; loop.Next()) Use(loop.ChunkBegin(), loop.ChunkEnd());
#pragma once

#include <cstdint>

#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/strings/debuggable_exception.h"

// The file ended before the range a FileReadingLoop was asked to read.
class FileReadingLoopEndOfFileError : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("FileReadingLoopEndOfFileError")
};

class FileReadingLoop {
 public:
  // Reads the bytes [from, to) (none when to is not above from); the first
  // chunk is ready when any bytes are expected.
  FileReadingLoop(std::uint8_t* bufferBegin, std::uint8_t* bufferEnd,
                  WindowsPlatform::FileReadingPath& path, std::uint64_t from, std::uint64_t to);
  // Reads from `from` to the file's size at construction; throws
  // FileReadingLoopEndOfFileError when `from` lies beyond that size.
  FileReadingLoop(std::uint8_t* bufferBegin, std::uint8_t* bufferEnd,
                  WindowsPlatform::FileReadingPath& path, std::uint64_t from);
  FileReadingLoop(const FileReadingLoop&) = delete;
  FileReadingLoop& operator=(const FileReadingLoop&) = delete;
  ~FileReadingLoop();

  // Consumes the current chunk and makes the next one ready while bytes
  // remain. Throws FileReadingLoopEndOfFileError when the file ends (or a
  // read brings nothing) while bytes are still expected.
  void Next();

  // Bytes still expected, the current chunk included; 0 ends the loop.
  std::uint64_t Remaining() const noexcept { return remaining_; }
  const std::uint8_t* ChunkBegin() const noexcept { return chunkBegin_; }
  const std::uint8_t* ChunkEnd() const noexcept { return chunkEnd_; }

 private:
  void Fill();

  std::uint8_t* bufferBegin_;
  std::uint8_t* bufferEnd_;
  FileReader reader_;
  std::uint8_t* chunkBegin_;
  std::uint8_t* chunkEnd_;
  std::uint64_t remaining_ = 0;
};
