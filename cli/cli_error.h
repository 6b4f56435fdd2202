// The errors the program shows to its user: a message with the exit code the
// run ends with, and the usage error.
#pragma once

#include <cstdint>
#include <string>

#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"

class CLIError : public DebuggableException {
 public:
  // A copy of the message, and the exit code main returns.
  CLIError(const UTextRange<UTF8>& message, std::int32_t exitCode);
  CLIError(const CLIError& other);
  CLIError& operator=(const CLIError& other);
  ~CLIError() override;

  // The message in the ANSI code page, made anew on every call; the type name
  // when the conversion fails. Not to be called by two threads at once.
  const char* what() const noexcept override;
  // The message, also when it is empty: unlike ExceptionPL there is no
  // fallback to the type name.
  UTextRange<UTF8> Message() const override;
  std::int32_t ExitCode() const noexcept { return exitCode_; }
  OXL_EXCEPTION_TYPE_NAME("CLIError")

 private:
  CopiedUString<UTF8> message_;
  mutable std::string narrowText_;
  std::int32_t exitCode_;
};

// The usage text with exit code -1.
class CLIInvalidUsage : public CLIError {
 public:
  CLIInvalidUsage();
  OXL_EXCEPTION_TYPE_NAME("CLIInvalidUsage")
};

// The program's usage: nine lines joined by LF, without a final LF.
UTextRange<UTF8> UsageText() noexcept;

[[noreturn]] void ThrowCLIError(const UTextRange<UTF8>& message, std::int32_t exitCode);
