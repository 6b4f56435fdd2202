// Writing an open file through the pipeline: FileWriteCursor keeps the
// position of the next write, FileWriter is the DataWriter over it. Every
// write first moves the file pointer to the cursor's position; no buffering
// is added.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "base/files/file_reading_path.h"
#include "base/pipeline/data_receiver.h"
#include "win32/win32_types.h"

class FileWriteCursor {
 public:
  FileWriteCursor() noexcept = default;

  // Stores the open file (opened with write access) and the position.
  void Attach(WindowsPlatform::FileReadingPath& path, std::uint64_t position) noexcept;

  // Writes [begin, end) at the position and advances it. An empty range
  // makes no system call. Throws FileSeekError (code 0) when the seek fails,
  // the Writing table's class when the write does, and a plain FileIOError
  // (code 0), after advancing by what was written, when fewer bytes went.
  void Write(const std::uint8_t* begin, const std::uint8_t* end);

  std::uint64_t Position() const noexcept { return position_; }
  WindowsPlatform::FileReadingPath* Path() const noexcept { return path_; }

  // The Writing table: returns for code 0, else throws the mapped
  // FileIOError with the location and the code.
  static void ThrowWriteError(const FileLocation& location, win32::DWORD code);

 private:
  WindowsPlatform::FileReadingPath* path_ = nullptr;
  std::uint64_t position_ = 0;
};

class FileWriter : public DataWriter {
 public:
  FileWriter() noexcept = default;
  // Attached to the open file at the offset; the path must outlive the
  // writer.
  FileWriter(WindowsPlatform::FileReadingPath& path, std::uint64_t offset) noexcept;

  void Attach(WindowsPlatform::FileReadingPath& path, std::uint64_t offset) noexcept;

  FileWriter& Write(const std::uint8_t* begin, const std::uint8_t* end) override;

  const FileWriteCursor& Cursor() const noexcept { return cursor_; }

 private:
  FileWriteCursor cursor_;
};
