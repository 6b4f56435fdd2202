// CaughtException: an exception kept past its handler, to be raised again
// later. CaptureCurrentException (exception_translators.h) makes one inside a
// handler; whoever receives the box owns it.
//
// CaughtExceptionOfType<T> holds a copy of a T made with T's copy
// constructor and throws a further copy of type T on Rethrow. The box for
// std::exception holds a CopiedStdException made from the caught exception's
// what() text instead, so that is the class it rethrows.
#pragma once

#include <exception>

#include "base/errors/exception_pl.h"
#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"

class CaughtException {
 public:
  CaughtException() noexcept = default;
  CaughtException(const CaughtException&) = delete;
  CaughtException& operator=(const CaughtException&) = delete;
  virtual ~CaughtException();

  // Throws a copy of the held exception.
  [[noreturn]] virtual void Rethrow() const = 0;
  // The held exception's what() text.
  virtual const char* What() const noexcept = 0;
  // The held exception's Message().
  virtual UTextRange<UTF8> Message() const = 0;
};

template <class T>
class CaughtExceptionOfType : public CaughtException {
 public:
  explicit CaughtExceptionOfType(const T& exception) : held_(exception) {}

  [[noreturn]] void Rethrow() const override { throw held_; }
  const char* What() const noexcept override { return held_.what(); }
  UTextRange<UTF8> Message() const override { return held_.Message(); }

  const T& Held() const noexcept { return held_; }

 private:
  T held_;
};

template <>
class CaughtExceptionOfType<std::exception> : public CaughtException {
 public:
  // A CopiedStdException whose message is the exception's what() text,
  // taken as ANSI text.
  explicit CaughtExceptionOfType(const std::exception& exception);

  // Throws a copy of the CopiedStdException.
  [[noreturn]] void Rethrow() const override;
  const char* What() const noexcept override;
  UTextRange<UTF8> Message() const override;

  const CopiedStdException& Held() const noexcept { return held_; }

 private:
  CopiedStdException held_;
};

// What a captured exception of a class that no translator knows is raised
// as: its own text is lost.
class ExceptionCannotBeCopied : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("ExceptionCannotBeCopied")
};
