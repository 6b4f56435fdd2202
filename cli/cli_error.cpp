/*
 * Carries a message for the user together with the exit code of the run. The message is kept as
 * UTF-8; what() converts it to the ANSI code page on demand and keeps the result in a mutable
 * member, so that it can return a plain pointer. The usage error is the same class with a fixed
 * text and code.
 */
#include "cli/cli_error.h"

#include "base/errors/utf_conversions.h"

namespace {

constexpr char kUsage[] =
    "Usage: oxl <GET|DELETE> <Resource> [-q] [--outFile FILE] [--param value]*\n"
    "    OR oxl <POST|PUT> [inputFile] <Resource> [-q] [--outFile FILE] [--param value]*\n"
    "    OR oxl login [-q] [--server=SERVER[:PORT]] [--user=USER] [--password=PASS]\n"
    "           [--masthead=PATH_TO_TRUSTED_MASTHEAD]\n"
    "    OR oxl login [-q] [--server=SERVER[:PORT]] [--token=TOKEN]\n"
    "           [--masthead=PATH_TO_TRUSTED_MASTHEAD]\n"
    "    OR oxl login --WindowsAuthentication [-q] [--server=SERVER[:PORT]]\n"
    "           [--masthead=PATH_TO_TRUSTED_MASTHEAD]\n"
    " -q : Quiet mode.  Input prompts disabled.";

// sizeof counts the terminating NUL, hence the minus 1. Any edit of the text stops the build until
// this number is changed with it.
static_assert(sizeof kUsage - 1 == 560, "the usage text is 560 bytes");

}  // namespace

CLIError::CLIError(const UTextRange<UTF8>& message, std::int32_t exitCode)
    : message_(message), exitCode_(exitCode) {}

CLIError::CLIError(const CLIError& other)
    : DebuggableException(other),
      message_(other.message_),
      narrowText_(other.narrowText_),
      exitCode_(other.exitCode_) {}

CLIError& CLIError::operator=(const CLIError& other) {
  if (this == &other) return *this;
  // Both texts are copied before any member changes, so running out of memory here leaves this
  // object untouched.
  CopiedUString<UTF8> message(other.message_);
  std::string narrow(other.narrowText_);
  DebuggableException::operator=(other);
  message_ = std::move(message);
  narrowText_.swap(narrow);
  exitCode_ = other.exitCode_;
  return *this;
}

CLIError::~CLIError() = default;

const char* CLIError::what() const noexcept {
  try {
    // The returned pointer refers to this member and is good only until the next what(), an
    // assignment or the end of the object.
    narrowText_ = UTF8ToAnsiStdString(message_);
    return narrowText_.c_str();
  } catch (...) {
    // An exception leaving a noexcept function would end the process, so a failed conversion falls
    // back to the type name.
    return TypeName();
  }
}

UTextRange<UTF8> CLIError::Message() const { return message_.Text(); }

CLIInvalidUsage::CLIInvalidUsage() : CLIError(UsageText(), -1) {}

UTextRange<UTF8> UsageText() noexcept { return UTextRange<UTF8>(kUsage); }

void ThrowCLIError(const UTextRange<UTF8>& message, std::int32_t exitCode) {
  throw CLIError(message, exitCode);
}
