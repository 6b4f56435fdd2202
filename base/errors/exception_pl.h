// ExceptionPL: an exception whose text is a message composed when it is
// thrown, and CopiedStdException, the copy of a caught standard exception.
#pragma once

#include <string>

#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"

class ExceptionPL : public DebuggableException {
 public:
  // A copy of the UTF-8 message.
  explicit ExceptionPL(const UTextRange<UTF8>& message);
  // A NUL-terminated text in the ANSI code page, stored as UTF-8; a null
  // pointer gives an empty message.
  explicit ExceptionPL(const char* ansiText);
  // Copies the message; the copy builds its own `what` text.
  ExceptionPL(const ExceptionPL& other);
  ExceptionPL& operator=(const ExceptionPL& other);
  ~ExceptionPL() override;

  // The message in the ANSI code page, NUL-terminated. Built on the first
  // call and kept, so every call returns the same pointer, valid until the
  // object ends; when the conversion fails, the type name. Not to be called
  // by two threads at once on one object.
  const char* what() const noexcept override;
  // The message, or the type name when the message is empty.
  UTextRange<UTF8> Message() const override;
  OXL_EXCEPTION_TYPE_NAME("ExceptionPL")

 private:
  CopiedUString<UTF8> message_;
  mutable std::string whatText_;
  mutable bool whatBuilt_ = false;
};

// The `what` text of a caught std::exception, taken as ANSI text.
class CopiedStdException : public ExceptionPL {
 public:
  using ExceptionPL::ExceptionPL;
  OXL_EXCEPTION_TYPE_NAME("CopiedStdException")
};
