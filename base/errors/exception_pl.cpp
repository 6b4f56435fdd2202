/*
 * Keeps the message as UTF-8 and derives the ANSI text from it only when what() asks, cached in
 * whatText_ while whatBuilt_ is true.
 */
#include "base/errors/exception_pl.h"

#include "base/errors/utf_conversions.h"

namespace {

CopiedUString<UTF8> AnsiTextAsUTF8(const char* ansiText) {
  if (ansiText == nullptr) return CopiedUString<UTF8>();
  UTextRange<UTF8> text(ansiText);
  return AnsiToUTF8(text.begin(), text.end());
}

}  // namespace

ExceptionPL::ExceptionPL(const UTextRange<UTF8>& message) : message_(message) {}

ExceptionPL::ExceptionPL(const char* ansiText) : message_(AnsiTextAsUTF8(ansiText)) {}

ExceptionPL::ExceptionPL(const ExceptionPL& other)
    : DebuggableException(other), message_(other.message_) {}

ExceptionPL& ExceptionPL::operator=(const ExceptionPL& other) {
  if (this == &other) return *this;
  // Copied first, so that a failing copy leaves this object unchanged; the cached text is dropped
  // below because it belongs to the old message.
  CopiedUString<UTF8> message(other.message_);
  DebuggableException::operator=(other);
  message_ = std::move(message);
  whatText_.clear();
  whatBuilt_ = false;
  return *this;
}

ExceptionPL::~ExceptionPL() = default;

const char* ExceptionPL::what() const noexcept {
  if (whatBuilt_) return whatText_.c_str();
  try {
    // The flag is set only after the conversion succeeds, so a failed one is tried again at the
    // next call.
    whatText_ = UTF8ToAnsiStdString(Message());
    whatBuilt_ = true;
    return whatText_.c_str();
  } catch (...) {
    return TypeName();
  }
}

UTextRange<UTF8> ExceptionPL::Message() const {
  if (message_.IsEmpty()) return UTextRange<UTF8>(TypeName());
  return message_.Text();
}
