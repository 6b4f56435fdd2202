/*
 * Checks how bytes travel between files and memory: from a text into a file through a sink, from
 * one file to another through the pump, and from a file into a small buffer chunk by chunk. Real
 * files in a temporary directory are used, and the results are compared with the exact text
 * expected.
 */
#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/files/file_data_sink.h"
#include "base/files/file_reader.h"
#include "base/files/file_reading_loop.h"
#include "base/files/file_reading_path.h"
#include "base/pipeline/data_pumps.h"
#include "tests/win32/temp_directory.h"

namespace {

using WindowsPlatform::FileReadingPath;
using WindowsPlatform::FileWritingPath;

FileLocation At(const std::string& path) { return FileLocation(UTextRange<UTF8>(std::string_view(path))); }

// One call of this is one complete stream, so calling it twice on the same sink starts a second
// stream.
void Stream(DataReceiver& sink, const std::string& text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  ReceiveData(sink, bytes, bytes + text.size());
}

// Everything the loop hands out, chunk by chunk.
std::string Collect(FileReadingLoop& loop, int* chunks = nullptr) {
  std::string text;
  // The loop already stands on its first chunk when it is constructed, so a chunk is taken before
  // Next is called.
  for (; loop.Remaining() != 0; loop.Next()) {
    text.append(loop.ChunkBegin(), loop.ChunkEnd());
    if (chunks != nullptr) ++*chunks;
  }
  return text;
}

TEST(FileDataSinkTest, EachStreamReplacesTheLastFromTheStartOffset) {
  TempDirectory dir;
  FileWritingPath path(At(dir.Path("out")));
  FileDataSink sink;
  // Streams begin at byte 2. The two bytes before it are never written and read back as zeros, so
  // 28 characters give a file of 30 bytes.
  sink.Attach(path, 2);
  Stream(sink, "first stream, the longer one");
  EXPECT_EQ(ReadText(dir.Path("out")), std::string("\0\0first stream, the longer one", 30));
  Stream(sink, "second");
  EXPECT_EQ(ReadText(dir.Path("out")), std::string("\0\0second", 8)) << "no tail of the first";
}

TEST(FileDataSinkTest, CopiesAFileThroughThePipeline) {
  TempDirectory dir;
  std::string content;
  // The numbers and commas come to 13890 bytes.
  for (int i = 0; i != 3000; ++i) content += std::to_string(i) + ",";
  WriteText(dir.Path("in"), content);
  FileReadingPath in(At(dir.Path("in")), false);
  FileWritingPath out(At(dir.Path("out")));
  FileReader reader(in, 0);
  FileDataSink sink;
  sink.Attach(out, 0);
  TransferData(reader, sink);
  out.Close();
  EXPECT_EQ(ReadText(dir.Path("out")), content);
}

TEST(FileReadingLoopTest, ReadsTheRangeInChunksOfTheBuffer) {
  TempDirectory dir;
  WriteText(dir.Path("f"), "0123456789abcdefghij");
  FileReadingPath path(At(dir.Path("f")), false);
  // The buffer is smaller than the file, so 20 bytes arrive as 8, 8 and 4, while the 7 bytes from
  // 5 up to 12 fit in one chunk.
  std::uint8_t buffer[8];
  struct Case {
    std::uint64_t from, to;
    std::string text;
    int chunks;
  } cases[] = {
      {0, 20, "0123456789abcdefghij", 3},
      {5, 12, "56789ab", 1},
      {3, 3, "", 0},
      {19, 20, "j", 1},
  };
  for (const Case& c : cases) {
    FileReadingLoop loop(buffer, buffer + sizeof buffer, path, c.from, c.to);
    int chunks = 0;
    EXPECT_EQ(Collect(loop, &chunks), c.text) << c.from;
    EXPECT_EQ(chunks, c.chunks) << c.from;
  }
  // Without an end position the loop runs to the end of the file, here bytes 14 to 19.
  FileReadingLoop toEnd(buffer, buffer + sizeof buffer, path, 14);
  EXPECT_EQ(Collect(toEnd), "efghij");
}

TEST(FileReadingLoopTest, EndsWhenTheFileEndsFirst) {
  TempDirectory dir;
  WriteText(dir.Path("empty"), "");
  WriteText(dir.Path("f"), "abc");
  std::uint8_t buffer[2];
  FileReadingPath empty(At(dir.Path("empty")), false);
  // Starting exactly at the end of the file is allowed and gives a finished loop; asking for a
  // byte past it, or starting past it, already throws in the constructor.
  FileReadingLoop nothing(buffer, buffer + 2, empty, 0);
  EXPECT_EQ(nothing.Remaining(), 0u);
  EXPECT_THROW(FileReadingLoop(buffer, buffer + 2, empty, 0, 1), FileReadingLoopEndOfFileError);
  EXPECT_THROW(FileReadingLoop(buffer, buffer + 2, empty, 1), FileReadingLoopEndOfFileError);

  FileReadingPath path(At(dir.Path("f")), true);
  // Four bytes are asked of a file of three. The first two fill the buffer, so construction
  // succeeds and the shortage shows only while collecting.
  FileReadingLoop beyond(buffer, buffer + 2, path, 0, 4);
  EXPECT_THROW(Collect(beyond), FileReadingLoopEndOfFileError);

  // The file shrinks after the reader took its size: a read brings nothing
  // while bytes are still expected, and the loop ends instead of spinning.
  FileReadingLoop shrunk(buffer, buffer + 2, path, 0);
  std::filesystem::resize_file(dir.Path("f"), 1);
  EXPECT_THROW(Collect(shrunk), FileReadingLoopEndOfFileError);
}

}  // namespace
