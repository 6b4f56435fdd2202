// Reading an open file through the pipeline: FileReadCursor keeps the
// position of the next read and the file's size taken when it was attached;
// FileReader is the DataReader over it.
//
// Every read first moves the file pointer to the cursor's own position, so
// several readers over one open file keep independent positions as long as
// they are not used at the same moment. No buffering is added: one read is
// one system call into the caller's memory.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "base/files/file_reading_path.h"
#include "base/pipeline/data_reader.h"
#include "base/strings/byte_cursor.h"
#include "win32/win32_types.h"

class FileReadCursor {
 public:
  FileReadCursor() noexcept = default;

  // Stores the path and the position and reads the file's size.
  void Attach(WindowsPlatform::FileReadingPath& path, std::uint64_t position);

  // Reads what comes at the position into [out.position, out.end) and
  // advances both; fewer bytes than fit (none at the end of the file) are
  // not an error. Throws FileSeekError (code 0) when the seek fails and the
  // Reading table's class when the read does; a silent code ends the read
  // with nothing changed.
  void Read(ByteCursor& out);

  // Reads exactly [begin, end); throws NoMoreData, after advancing by the
  // bytes that came, when the file ends first.
  void ReadFully(std::uint8_t* begin, std::uint8_t* end);

  std::uint64_t Position() const noexcept { return position_; }
  void SetPosition(std::uint64_t position) noexcept { position_ = position; }
  std::uint64_t Size() const noexcept { return size_; }
  WindowsPlatform::FileReadingPath* Path() const noexcept { return path_; }

  // The Reading table: returns for code 0, else throws the mapped
  // FileIOError with the location and the code.
  static void ThrowReadError(const FileLocation& location, win32::DWORD code);

 private:
  // One ReadFile of at most 4 GiB - 1 bytes at the position; false when the
  // mapping of its failure was silent. `count` receives the bytes read.
  bool ReadOnce(std::uint8_t* begin, std::uint64_t size, std::uint64_t& count);

  WindowsPlatform::FileReadingPath* path_ = nullptr;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
};

class FileReader : public DataReader {
 public:
  // Not attached; Attach before use.
  FileReader() noexcept = default;
  // Attached to the open file at the offset. The path must outlive the
  // reader; the file's size is taken now, later growth is not seen.
  FileReader(WindowsPlatform::FileReadingPath& path, std::uint64_t offset);
  ~FileReader() override;

  void Attach(WindowsPlatform::FileReadingPath& path, std::uint64_t offset);

  // Back to the start of the file (not to the offset given).
  void Rewind() override;
  // The position has reached the size taken when attached.
  bool AtEnd() override;
  DataReader& ReadFully(std::uint8_t* begin, std::uint8_t* end) override;
  void Read(ByteCursor& out) override;

  const FileReadCursor& Cursor() const noexcept { return cursor_; }

 private:
  FileReadCursor cursor_;
};
