// Log statements. A statement asks IsLogEnabled for its category and builds
// a LogMessage only when the answer is true; the message hands its text to
// the log manager when it ends:
//
//   OXL_LOG("debug") << "login failed for " << user;
//
// runs the insertions only when "debug" is enabled.
#pragma once

#include <cstdint>
#include <sstream>

#include "base/strings/copied_ustring.h"

class LogManager;

// Whether the process-wide log manager wants lines of the category; the
// first call makes the manager.
bool IsLogEnabled(const UTextRange<UTF8>& category);

// The calling thread's indentation level (0 at thread start): a new message
// begins with two spaces per level.
std::int32_t& LogIndentation() noexcept;

class LogMessage {
 public:
  // An empty message of the category, for the listeners when the log name is
  // empty and for the writers of that log otherwise, delivered to the
  // process-wide manager.
  LogMessage(const UTextRange<UTF8>& category, const UTextRange<UTF8>& logName);
  // The same, delivered to the given manager.
  LogMessage(LogManager& manager, const UTextRange<UTF8>& category,
             const UTextRange<UTF8>& logName);
  // Hands the text to the manager (Write without a log name, WriteToLog with
  // one). A failure there drops the message; nothing leaves the destructor.
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  // Writes the bytes of the text; returns the stream for further writes.
  std::ostream& Append(const UTextRange<UTF8>& text);
  // Writes count spaces; none for a count of 0 or less.
  void Indent(int count);
  // The message's stream: zero-terminated text is written as it is, numbers
  // in plain decimal digits (the classic locale, never the global one).
  std::ostream& Stream() noexcept { return stream_; }

 private:
  LogManager& manager_;
  std::ostringstream stream_;
  CopiedUString<UTF8> category_;
  CopiedUString<UTF8> logName_;
  bool flag_ = false;
};

// A log statement for the category: the stream of a message that exists only
// when the category is enabled, so the insertions after it run only then.
#define OXL_LOG(category)                            \
  if (!::IsLogEnabled(category)) {                   \
  } else                                             \
    ::LogMessage((category), UTextRange<UTF8>()).Stream()
