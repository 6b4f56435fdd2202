#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/files/file_io_error.h"
#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/files/file_writer.h"
#include "base/pipeline/data_reader.h"
#include "tests/win32/temp_directory.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/last_error.h"

namespace {

using WindowsPlatform::FileReadingPath;
using WindowsPlatform::FileWritingPath;

FileLocation At(const std::string& path) { return FileLocation(UTextRange<UTF8>(std::string_view(path))); }

// Writes the text's bytes with the writer.
FileWriter& Put(FileWriter& writer, std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  return writer.Write(bytes, bytes + text.size());
}

class FileReaderWriterTest : public ::testing::Test {
 protected:
  void TearDown() override { win32::ClearFaults(); }
  TempDirectory dir;
};

TEST_F(FileReaderWriterTest, ReaderPositionsSizeAndEnd) {
  WriteText(dir.Path("f"), "abcd");
  FileReadingPath path(At(dir.Path("f")), false);

  FileReader beyond(path, 10);
  EXPECT_TRUE(beyond.AtEnd());
  beyond.Rewind();  // back to the file's start, not to the offset
  EXPECT_FALSE(beyond.AtEnd());
  std::uint8_t buffer[16] = {};
  ByteCursor out{buffer, buffer + sizeof buffer};
  beyond.Read(out);
  EXPECT_EQ(out.position - buffer, 4);
  EXPECT_EQ(std::string(buffer, buffer + 4), "abcd");
  EXPECT_TRUE(beyond.AtEnd());
  beyond.Read(out);  // at the end: nothing, and no error
  EXPECT_EQ(out.position - buffer, 4);

  // Two readers over one file keep their own positions.
  FileReader first(path, 0), second(path, 2);
  std::uint8_t a[2], b[2];
  first.ReadFully(a, a + 2);
  second.ReadFully(b, b + 2);
  EXPECT_EQ(std::string(a, a + 2), "ab");
  EXPECT_EQ(std::string(b, b + 2), "cd");

  // ReadFully past the end moves by what came, then throws NoMoreData.
  FileReader reader(path, 0);
  std::uint8_t ten[10];
  EXPECT_THROW(reader.ReadFully(ten, ten + 10), NoMoreData);
  EXPECT_EQ(reader.Cursor().Position(), 4u);
  EXPECT_EQ(std::string(ten, ten + 4), "abcd");
}

TEST_F(FileReaderWriterTest, WriterWritesAtItsPositionAndMovesOn) {
  FileWritingPath path(At(dir.Path("w")));
  FileWriter writer(path, 3);
  Put(Put(writer, "xyz"), "!");
  EXPECT_EQ(writer.Cursor().Position(), 7u);
  FileWriter start(path, 0);
  Put(start, "ab");
  path.Close();
  EXPECT_EQ(ReadText(dir.Path("w")), std::string("ab\0xyz!", 7));
}

TEST_F(FileReaderWriterTest, AnEmptyWriteMakesNoSystemCall) {
  // The path is closed: any seek or write on it would fail.
  FileWritingPath closed;
  FileWriter writer(closed, 12);
  EXPECT_NO_THROW(Put(writer, ""));
  EXPECT_EQ(writer.Cursor().Position(), 12u);
  EXPECT_THROW(Put(writer, "x"), FileIOError);
}

TEST_F(FileReaderWriterTest, PositionsBeyondFourGiBInASparseFile) {
  FileWritingPath path(At(dir.Path("sparse")));
  // Low halves of 0xFFFFFFFF look like the failure value of the seek; a
  // stale last error must not turn them into a FileSeekError.
  for (std::uint64_t position : {std::uint64_t{0xFFFFFFFF}, std::uint64_t{0x1FFFFFFFF},
                                 std::uint64_t{5} << 30}) {
    win32::SetLastError(win32::ERROR_ACCESS_DENIED);
    FileWriter writer(path, position);
    EXPECT_NO_THROW(Put(writer, "Q")) << position;
    win32::SetLastError(win32::ERROR_ACCESS_DENIED);
    FileReader reader(path, position);
    std::uint8_t byte = 0;
    EXPECT_NO_THROW(reader.ReadFully(&byte, &byte + 1)) << position;
    EXPECT_EQ(byte, 'Q');
  }
  EXPECT_EQ(path.Size(), std::uint64_t{0x200000000});
}

TEST_F(FileReaderWriterTest, WriteFailuresRaiseTheirClassAndKeepThePosition) {
  FileWritingPath path(At(dir.Path("full")));
  FileWriter writer(path, 0);
  win32::InjectFault(win32::FaultPoint::Write, ENOSPC);
  try {
    Put(writer, "data");
    ADD_FAILURE() << "the full disk went unnoticed";
  } catch (const DiskFullError& error) {
    EXPECT_EQ(error.Code(), 112u);
    EXPECT_EQ(std::string(error.Path().begin(), error.Path().end()), dir.Path("full"));
  }
  EXPECT_EQ(writer.Cursor().Position(), 0u);

  // A handle opened for reading only refuses the write (code 5).
  FileReadingPath reading(At(dir.Path("full")), true);
  FileWriter refused(reading, 0);
  try {
    Put(refused, "x");
    ADD_FAILURE();
  } catch (const FileIOError& error) {
    EXPECT_EQ(error.Code(), 5u);
  }
}

}  // namespace
