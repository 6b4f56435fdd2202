/*
 * Holds one process-wide codec behind a mutex. The two setters build a new codec and swap the
 * pointer, and readers get their own shared_ptr to it, so a codec still in use outlives its
 * replacement.
 */
#include "cli/console_charset.h"

#include <memory>
#include <mutex>

#include "win32/locale_charset.h"

namespace {

struct ChosenCharset {
  std::mutex mutex;
  std::shared_ptr<const TerminalTextCodec> codec = std::make_shared<const TerminalTextCodec>();
};

ChosenCharset& Chosen() {
  static ChosenCharset chosen;
  return chosen;
}

void Use(std::shared_ptr<const TerminalTextCodec> codec) {
  ChosenCharset& chosen = Chosen();
  const std::lock_guard<std::mutex> lock(chosen.mutex);
  chosen.codec = std::move(codec);
}

}  // namespace

void UseLocaleConsoleCharset() {
  const std::string name = win32::LocaleCharsetName();
  if (name.empty() || name == "UTF-8" || name == "ANSI_X3.4-1968") {
    Use(std::make_shared<const TerminalTextCodec>());
    return;
  }
  try {
    Use(std::make_shared<const TerminalTextCodec>(name));
  } catch (...) {
    Use(std::make_shared<const TerminalTextCodec>("US-ASCII"));
  }
}

void UseConsoleCharset(const std::string& name) {
  // The codec is built before Use takes the lock, so a name its constructor throws on leaves the
  // earlier choice in place.
  Use(std::make_shared<const TerminalTextCodec>(name));
}

std::shared_ptr<const TerminalTextCodec> ConsoleCharset() {
  ChosenCharset& chosen = Chosen();
  const std::lock_guard<std::mutex> lock(chosen.mutex);
  return chosen.codec;
}
