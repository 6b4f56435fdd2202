/*
 * Replaces or fills whole files from a byte range or a text. The text form only recasts its
 * pointers and shares the byte form, which leaves the atomic replacement to ReplaceWholeFileW and
 * turns its error code into an exception.
 */
#include "base/files/whole_file_writing.h"

#include "base/files/file_io_error.h"
#include "base/files/file_writer.h"
#include "base/files/windows_path.h"
#include "win32/atomic_file.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace WindowsPlatform {
namespace {

const std::uint8_t* BytesOf(const char* text) noexcept {
  return reinterpret_cast<const std::uint8_t*>(text);
}

}  // namespace

void WriteWholeFileBytes(const std::uint8_t* begin, const std::uint8_t* end,
                         const FileLocation& location) {
  const CopiedUString<UTF16> path = ToWindowsPath(location.TextRange(), kFilePathLimit);
  // A reversed or null range counts as no bytes, so the target becomes an empty file.
  const std::size_t size = begin < end ? static_cast<std::size_t>(end - begin) : 0;
  if (!win32::ReplaceWholeFileW(path.Data(), begin, size)) {
    // Read at once, before another system call can overwrite the thread's last error.
    const win32::DWORD code = win32::GetLastError();
    // Said for a file as for a folder: the volume will not keep it private.
    if (code == win32::ERROR_NOT_SUPPORTED) {
      throw FileIOError(location, code,
                        UTextRange<UTF8>("the file system does not set its mode 0600"));
    }
    FileReadingPath::ThrowError(location, code);
    // Reached only for a code on which ThrowError returns.
    throw FileIOError(location, code);
  }
}

void WriteWholeFile(const UTextRange<UTF8>& data, const FileLocation& location) {
  WriteWholeFileBytes(BytesOf(data.begin()), BytesOf(data.end()), location);
}

void WriteToOpenFile(const UTextRange<UTF8>& data, FileWritingPath& path) {
  FileWriter writer(path, 0);
  writer.Write(BytesOf(data.begin()), BytesOf(data.end()));
  // Skipped when Write throws, which leaves closing to the path's owner.
  path.Close();
}

}  // namespace WindowsPlatform
