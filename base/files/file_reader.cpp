/*
 * Reads an open file from a position kept in the cursor instead of relying on the file pointer.
 * FileReader forwards to its FileReadCursor, whose partial and exact reads both go through
 * ReadOnce, which seeks, reads and advances. Reads do not consult the size taken on attaching;
 * AtEnd compares the position with it.
 */
#include "base/files/file_reader.h"

#include <algorithm>

#include "base/files/file_error_mapping.h"
#include "win32/file_handle.h"
#include "win32/last_error.h"

namespace {

// The most one ReadFile can take.
constexpr std::uint64_t kMaxTransfer = 0xFFFFFFFF;

}  // namespace

void FileReadCursor::Attach(WindowsPlatform::FileReadingPath& path, std::uint64_t position) {
  path_ = &path;
  position_ = position;
  size_ = path.Size();
}

bool FileReadCursor::ReadOnce(std::uint8_t* begin, std::uint64_t size, std::uint64_t& count) {
  count = 0;
  WindowsPlatform::SeekFile(*path_, position_);
  win32::DWORD done = 0;
  // Limited before the narrowing cast: 4294967296 would be cut to 0 and look like the end of the
  // file.
  const auto asked = static_cast<win32::DWORD>(std::min(size, kMaxTransfer));
  if (!win32::ReadFile(path_->Handle(), begin, asked, &done, nullptr)) {
    // Returns only for a code the table treats as silent; position_ is then unchanged.
    ThrowReadError(path_->Location(), win32::GetLastError());
    return false;
  }
  count = done;
  position_ += done;
  return true;
}

void FileReadCursor::Read(ByteCursor& out) {
  std::uint64_t count = 0;
  if (ReadOnce(out.position, out.Room(), count)) out.position += count;
}

void FileReadCursor::ReadFully(std::uint8_t* begin, std::uint8_t* end) {
  // A reversed range counts as empty; its negative difference would otherwise become a huge
  // unsigned number.
  const std::uint64_t wanted = begin < end ? static_cast<std::uint64_t>(end - begin) : 0;
  std::uint64_t total = 0;
  // One call reads the whole range unless it is beyond what one ReadFile
  // can take.
  for (;;) {
    const std::uint64_t asked = std::min(wanted - total, kMaxTransfer);
    std::uint64_t count = 0;
    if (!ReadOnce(begin + total, asked, count)) return;
    total += count;
    // A short read is taken as the end of the file: with 100 bytes wanted and 60 left, total stops
    // at 60 and NoMoreData follows, the position already 60 further on.
    if (count < asked || total == wanted) break;
  }
  if (total != wanted) throw NoMoreData();
}

void FileReadCursor::ThrowReadError(const FileLocation& location, win32::DWORD code) {
  WindowsPlatform::ThrowMappedFileError(WindowsPlatform::FileErrorTable::Reading, location, code);
}

FileReader::FileReader(WindowsPlatform::FileReadingPath& path, std::uint64_t offset) {
  cursor_.Attach(path, offset);
}

FileReader::~FileReader() = default;

void FileReader::Attach(WindowsPlatform::FileReadingPath& path, std::uint64_t offset) {
  cursor_.Attach(path, offset);
}

// Moves only the position; the size stays as taken on attaching.
void FileReader::Rewind() { cursor_.SetPosition(0); }

// Not a test for equality, since a reader may be attached at an offset beyond the size.
bool FileReader::AtEnd() { return cursor_.Position() >= cursor_.Size(); }

DataReader& FileReader::ReadFully(std::uint8_t* begin, std::uint8_t* end) {
  cursor_.ReadFully(begin, end);
  return *this;
}

void FileReader::Read(ByteCursor& out) { cursor_.Read(out); }
