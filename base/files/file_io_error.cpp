/*
 * Holds the data of a file error in a separately allocated Detail record and composes the user
 * text from it on demand. Constructors only store the code, paths and reason; what and Message
 * both go through ComposeMessage, which fills the UTF-8 and ANSI texts together or neither. If
 * composing throws, both fall back to the class name, so reporting an error does not raise
 * another.
 */
#include "base/files/file_io_error.h"

#include <cstdio>

#include "base/errors/utf_conversions.h"
#include "base/errors/windows_error.h"
#include "base/format/format_arguments.h"
#include "base/strings/control_character_escape.h"
#include "win32/error_codes.h"

// Reached through a pointer, so the const ComposeMessage can still fill in the cached texts.
struct FileIOError::Detail {
  win32::DWORD code = 0;
  CopiedUString<UTF8> path;
  CopiedUString<UTF8> secondPath;
  CopiedUString<UTF8> reason;
  // Composed on the first request and kept.
  bool composed = false;
  CopiedUString<UTF8> message;
  // The message in the ANSI code page with a NUL after it.
  CopiedUString<UTF8> narrowMessage;
};

FileIOError::FileIOError(const FileLocation& location, win32::DWORD code)
    : detail_(std::make_unique<Detail>()) {
  detail_->code = code;
  detail_->path = location.Text();
}

FileIOError::FileIOError(const FileLocation& from, const FileLocation& to, win32::DWORD code)
    : detail_(std::make_unique<Detail>()) {
  detail_->code = code;
  detail_->path = from.Text();
  detail_->secondPath = to.Text();
}

FileIOError::FileIOError(win32::DWORD code) : detail_(std::make_unique<Detail>()) {
  detail_->code = code;
}

FileIOError::FileIOError(const FileLocation& location, win32::DWORD code,
                         const UTextRange<UTF8>& reason)
    : detail_(std::make_unique<Detail>()) {
  detail_->code = code;
  detail_->path = location.Text();
  // The record needs its own copy: DirectoryModeRefused passes a range over a local buffer that is
  // gone when the exception is caught.
  detail_->reason = CopiedUString<UTF8>(reason);
}

// The remedy stays outside the Detail record, so the composed message does not contain it; a
// handler has to ask for it through Remedy.
UnsafeFileError::UnsafeFileError(const FileLocation& location, const UTextRange<UTF8>& reason,
                                 const UTextRange<UTF8>& remedy)
    : FileIOError(location, win32::ERROR_ACCESS_DENIED, reason), remedy_(remedy) {}

// The declared copy constructor suppresses an implicit move, so moving an exception copies it too
// and detail_ is not left null in the source.
FileIOError::FileIOError(const FileIOError& other)
    : DebuggableException(other), detail_(std::make_unique<Detail>()) {
  detail_->code = other.detail_->code;
  detail_->path = other.detail_->path;
  detail_->secondPath = other.detail_->secondPath;
  detail_->reason = other.detail_->reason;
}

FileIOError& FileIOError::operator=(const FileIOError& other) {
  if (this != &other) {
    // The new record is complete before anything is replaced, so a failed allocation leaves this
    // object unchanged. It also starts uncomposed, and pointers that what or Message returned
    // earlier end with the old record.
    auto detail = std::make_unique<Detail>();
    detail->code = other.detail_->code;
    detail->path = other.detail_->path;
    detail->secondPath = other.detail_->secondPath;
    detail->reason = other.detail_->reason;
    DebuggableException::operator=(other);
    detail_ = std::move(detail);
  }
  return *this;
}

// Defined here because unique_ptr needs the complete Detail to delete it.
FileIOError::~FileIOError() = default;

win32::DWORD FileIOError::Code() const noexcept { return detail_->code; }
UTextRange<UTF8> FileIOError::Path() const noexcept { return detail_->path.Text(); }
UTextRange<UTF8> FileIOError::SecondPath() const noexcept { return detail_->secondPath.Text(); }
UTextRange<UTF8> FileIOError::Reason() const noexcept { return detail_->reason.Text(); }

bool FileIOError::ComposeMessage() const noexcept {
  Detail& detail = *detail_;
  if (detail.composed) return true;
  try {
    // The class name is ANSI text; it reaches UTF-8 through UTF-16.
    const CopiedUString<UTF8> name = UTF16ToUTF8(AnsiToUTF16(UTextRange<UTF8>(TypeName())));
    // Each step below wraps the text so far as the first argument of the next format, so the order
    // of the steps is the order of the parts in the line.
    CopiedUString<UTF8> message =
        FormatArguments<1>(FormatString("File error \"{e}\""), name).Expand();
    // A path is one line: its controls, line breaks and bidirectional
    // controls are shown escaped, so that it cannot break or reorder the line.
    if (!detail.path.IsEmpty()) {
      message = FormatArguments<2>(FormatArguments<1>(FormatString("{s} on \"{p}\""), message),
                                   EscapeControlCharactersInLine(detail.path.Text()))
                    .Expand();
    }
    if (!detail.secondPath.IsEmpty()) {
      message = FormatArguments<2>(FormatArguments<1>(FormatString("{s} and \"{p}\""), message),
                                   EscapeControlCharactersInLine(detail.secondPath.Text()))
                    .Expand();
    }
    // Code 0 marks an error found without a failing system call; its system text would report
    // success.
    if (detail.code != 0) {
      const CopiedUString<UTF8> errorText = WindowsErrorText(detail.code);
      message = FormatArguments<2>(FormatArguments<1>(FormatString("{s} : \"{e}\""), message),
                                   errorText)
                    .Expand();
    }
    if (!detail.reason.IsEmpty()) {
      message = FormatArguments<2>(FormatArguments<1>(FormatString("{s} : \"{r}\""), message),
                                   detail.reason)
                    .Expand();
    }
    // Converted before either member is assigned: if this throws, composed stays false and a later
    // call tries again from the start.
    CopiedUString<UTF8> narrow = UTF8ToAnsiTerminated(message);
    detail.message = std::move(message);
    detail.narrowMessage = std::move(narrow);
    detail.composed = true;
    return true;
  } catch (...) {
    return false;
  }
}

const char* FileIOError::what() const noexcept {
  if (!ComposeMessage()) return TypeName();
  // These bytes are in the ANSI code page although the string type says UTF8, so they must not be
  // passed on as UTF-8 text.
  return detail_->narrowMessage.Data();
}

UTextRange<UTF8> FileIOError::Message() const noexcept {
  if (!ComposeMessage()) return UTextRange<UTF8>(TypeName());
  return detail_->message.Text();
}

DirectoryCreateFailed DirectoryModeRefused(const FileLocation& location, win32::DWORD code,
                                           unsigned mode) {
  // Large enough for any mode: 38 characters of text, at most 11 octal digits for a 32-bit value
  // and the NUL make 50. A mode of 448 prints as 0700.
  char reason[64];
  std::snprintf(reason, sizeof reason, "the file system does not set its mode %04o", mode);
  return DirectoryCreateFailed(location, code, UTextRange<UTF8>(reason));
}
