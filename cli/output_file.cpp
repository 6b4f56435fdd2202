#include "cli/output_file.h"

#include <memory>

#include "cli/cli_error.h"
#include "base/strings/byte_cursor.h"
#include "base/pipeline/data_pumps.h"
#include "win32/file_attributes.h"
#include "win32/replacing_file_writer.h"
#include "base/files/directory_creation.h"
#include "base/files/file_location.h"
#include "base/files/windows_path.h"

namespace {

constexpr std::uint32_t kDirectoryBit = 0x10;

class OutputFileFailed {};

// Each piece is filled (or the body ends) before it is written, and each
// piece is one write. One TLS record's worth: the transfer delivers pieces
// of that size straight into the buffer, and the page cache takes writes of
// this size at less cost than much larger ones, whose big pages cost the
// kernel more to provide than the system calls saved.
constexpr std::size_t kPieceSize = 16 * 1024;

// Fills the piece from the body until it is full or the body ends. A read
// returns what has come so far: the piece is filled first, so that a slow
// body still makes writes of the full size. When the transfer fails, a
// target written in place (a pipe, a device) gets the bytes of the piece
// that arrived before the failure, which then goes on: what came before it
// is there, as on standard output. A replaced file gets nothing, as the
// whole write is abandoned.
void FillPiece(DataReader& body, ByteCursor& out, const std::uint8_t* piece,
               win32::ReplacingFileWriter& writer) {
  try {
    do {
      body.Read(out);
    } while (!out.IsFull() && body.HasMore());
  } catch (...) {
    const auto size = static_cast<std::size_t>(out.position - piece);
    // A write refused here changes nothing: the failure said is the transfer's.
    if (writer.WritesInPlace() && size != 0) static_cast<void>(writer.Write(piece, size));
    throw;
  }
}

// The body's bytes into the writer; a refused write ends the transfer.
void CopyBody(DataReader& body, win32::ReplacingFileWriter& writer) {
  const auto buffer = std::make_unique<std::uint8_t[]>(kPieceSize);
  while (body.HasMore()) {
    ByteCursor out{buffer.get(), buffer.get() + kPieceSize};
    FillPiece(body, out, buffer.get(), writer);
    const auto size = static_cast<std::size_t>(out.position - buffer.get());
    if (size != 0 && !writer.Write(buffer.get(), size)) throw OutputFileFailed();
  }
}

bool HasSeparator(const UTextRange<UTF8>& path) {
  return path.Contains('/') || path.Contains('\\');
}

}  // namespace

void WriteOutputFile(const UTextRange<UTF8>& path, DataReader& body) {
  const FileLocation location(path);
  const std::uint32_t attributes = location.Attributes();
  if (attributes != win32::INVALID_FILE_ATTRIBUTES && (attributes & kDirectoryBit) != 0) {
    ThrowCLIError(UTextRange<UTF8>("Specified output file is a directory."), 7);
  }
  win32::ReplacingFileWriter writer;
  try {
    if (HasSeparator(path)) {
      // A relative parent of one component has no parent of its own to
      // start the tree from: it is made below the current directory.
      const bool absolute = path[0] == '/' || path[0] == '\\';
      CopiedUString<UTF8> anchored(UTextRange<UTF8>(absolute ? "" : "./"));
      anchored += path;
      WindowsPlatform::CreateDirectoryTree(FileLocation(anchored.Text()).Parent());
    }
    if (!writer.Open(WindowsPlatform::MakeWideText(path).begin())) throw OutputFileFailed();
    CopyBody(body, writer);
    if (!writer.Commit()) throw OutputFileFailed();
  } catch (...) {
    writer.Abandon();
    ThrowCLIError(UTextRange<UTF8>("Failed to output the response to the specified output file."), 7);
  }
}
