/*
 * Writes byte ranges to an open file at a position the cursor keeps itself. FileWriter passes each
 * range to its FileWriteCursor, which seeks, writes and advances, so other users of the same
 * handle may move the file pointer between writes. The cursor only points to the path, and Attach
 * must come before the first write that is not empty.
 */
#include "base/files/file_writer.h"

#include <algorithm>

#include "base/files/file_error_mapping.h"
#include "base/files/file_io_error.h"
#include "win32/file_handle.h"
#include "win32/last_error.h"

namespace {

// The most one WriteFile can take.
constexpr std::uint64_t kMaxTransfer = 0xFFFFFFFF;

}  // namespace

void FileWriteCursor::Attach(WindowsPlatform::FileReadingPath& path,
                             std::uint64_t position) noexcept {
  path_ = &path;
  position_ = position;
}

void FileWriteCursor::Write(const std::uint8_t* begin, const std::uint8_t* end) {
  // Also covers two null pointers, and returns before path_ is used.
  if (!(begin < end)) return;
  const auto wanted = static_cast<std::uint64_t>(end - begin);
  std::uint64_t total = 0;
  // One call writes the whole range unless it is beyond what one WriteFile
  // can take.
  while (total < wanted) {
    // A range of 5368709120 bytes takes two calls: 4294967295 bytes first, then 1073741825.
    const std::uint64_t asked = std::min(wanted - total, kMaxTransfer);
    WindowsPlatform::SeekFile(*path_, position_);
    win32::DWORD done = 0;
    if (!win32::WriteFile(path_->Handle(), begin + total, static_cast<win32::DWORD>(asked), &done,
                          nullptr)) {
      ThrowWriteError(path_->Location(), win32::GetLastError());
      return;
    }
    // Advanced before the short-write check, so that Position() counts the bytes that did reach
    // the file when the throw below follows.
    position_ += done;
    total += done;
    if (done != asked) throw FileIOError(path_->Location(), 0);
  }
}

void FileWriteCursor::ThrowWriteError(const FileLocation& location, win32::DWORD code) {
  WindowsPlatform::ThrowMappedFileError(WindowsPlatform::FileErrorTable::Writing, location, code);
}

FileWriter::FileWriter(WindowsPlatform::FileReadingPath& path, std::uint64_t offset) noexcept {
  cursor_.Attach(path, offset);
}

void FileWriter::Attach(WindowsPlatform::FileReadingPath& path, std::uint64_t offset) noexcept {
  cursor_.Attach(path, offset);
}

FileWriter& FileWriter::Write(const std::uint8_t* begin, const std::uint8_t* end) {
  cursor_.Write(begin, end);
  return *this;
}
