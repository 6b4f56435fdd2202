// DebuggableException: the base of every exception class of the system, and
// the marker bases for exceptions that report an expected condition.
//
// An exception's text is its type name unless its class says otherwise: the
// class name with its namespaces after "class ", e.g. "class DataOverflow".
// Every class gives its own name with OXL_EXCEPTION_TYPE_NAME, so the text
// does not depend on how the compiler names types.
#pragma once

#include <exception>

#include "base/strings/utext_range.h"

namespace WindowsPlatform {
// Empty base shared by the system's exceptions; it carries nothing.
class ExceptionDebuggingInfo {};
}  // namespace WindowsPlatform

class DebuggableException : public std::exception, public WindowsPlatform::ExceptionDebuggingInfo {
 public:
  DebuggableException() noexcept = default;
  DebuggableException(const DebuggableException&) noexcept = default;
  DebuggableException& operator=(const DebuggableException&) noexcept = default;
  ~DebuggableException() override;

  // The type name; the text lives as long as the process.
  const char* what() const noexcept override;
  // The exception's UTF-8 text; here the type name.
  virtual UTextRange<UTF8> Message() const;
  // "class " followed by the class name with its namespaces (a literal).
  virtual const char* TypeName() const noexcept;
};

// Gives a class its type name; put it in the public section of every
// exception class: OXL_EXCEPTION_TYPE_NAME("Windows::Error").
#define OXL_EXCEPTION_TYPE_NAME(name) \
  const char* TypeName() const noexcept override { return "class " name; }

// Marks exceptions that report an expected condition rather than a fault.
class NonDumpableException {
 public:
  NonDumpableException() noexcept = default;
  NonDumpableException(const NonDumpableException&) noexcept = default;
  NonDumpableException& operator=(const NonDumpableException&) noexcept = default;
  virtual ~NonDumpableException();
};

class NonDumpableDebuggableException : public DebuggableException, public NonDumpableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NonDumpableDebuggableException")
};

// A running operation was asked to stop; it is carried through unchanged.
class StopRequest : public DebuggableException, public NonDumpableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("StopRequest")
};
