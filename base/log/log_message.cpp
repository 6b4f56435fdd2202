/*
 * Collects a log line in a private stream and delivers it from the destructor, so the line goes
 * out when the message object ends. Construction fixes the manager, category, log name and
 * indentation. Insertions then run without the manager's lock, which is taken only on delivery.
 */
#include "base/log/log_message.h"

#include <locale>
#include <string>

#include "base/log/log_manager.h"

bool IsLogEnabled(const UTextRange<UTF8>& category) {
  return LogManager::Instance().IsEnabled(category);
}

std::int32_t& LogIndentation() noexcept {
  // Each thread has its own level; a message reads it once, at construction, so later changes
  // affect only later messages.
  thread_local std::int32_t level = 0;
  return level;
}

LogMessage::LogMessage(const UTextRange<UTF8>& category, const UTextRange<UTF8>& logName)
    : LogMessage(LogManager::Instance(), category, logName) {}

LogMessage::LogMessage(LogManager& manager, const UTextRange<UTF8>& category,
                       const UTextRange<UTF8>& logName)
    : manager_(manager), category_(category), logName_(logName) {
  // Numbers are written as plain decimal digits, whatever locale the program
  // has made global.
  stream_.imbue(std::locale::classic());
  // Computed in 64 bits: twice the largest level does not fit in 32.
  const std::int64_t spaces = 2 * std::int64_t{LogIndentation()};
  // Level 3 gives 6 spaces; larger products are capped because Indent takes an int.
  if (spaces > 0) Indent(static_cast<int>(spaces < INT32_MAX ? spaces : INT32_MAX));
}

LogMessage::~LogMessage() {
  try {
    const std::string text = std::move(stream_).str();
    // The range points into text, which must therefore outlive the calls below.
    const UTextRange<UTF8> range{std::string_view(text)};
    if (logName_.IsEmpty()) {
      manager_.Write(category_, range, flag_);
    } else {
      manager_.WriteToLog(category_, range, logName_);
    }
  } catch (...) {
    // The message is dropped (an invalid log name, exhausted memory).
  }
}

std::ostream& LogMessage::Append(const UTextRange<UTF8>& text) {
  return stream_.write(text.begin(), static_cast<std::streamsize>(text.Length()));
}

void LogMessage::Indent(int count) {
  static constexpr char kSpaces[] =
      "                                                                "
      "                                                                "
      "                                                                "
      "                                                                ";
  static_assert(sizeof kSpaces - 1 == 256);
  if (count <= 0) return;
  // Up to 256 spaces, level 128, come from the constant without building a string.
  if (count <= 256) {
    stream_.write(kSpaces, count);
  } else {
    const std::string spaces(static_cast<std::size_t>(count), ' ');
    stream_.write(spaces.data(), count);
  }
}
