/*
 * Turns a failed requirement into a log line and then an exception. Logging comes first and uses
 * the raw texts, so the line has been handed over before the conversions and formatting, which may
 * throw. Both paths shorten the file name with PathFileName.
 */
#include "base/log/requirement_failure.h"

#include <cstdint>
#include <cstring>

#include "base/charsets/locale_number_text.h"
#include "base/errors/utf_conversions.h"
#include "base/format/format_arguments.h"
#include "base/log/log_message.h"

namespace {

// Null is replaced because strlen and stream insertion both need a valid pointer.
const char* OrEmpty(const char* text) noexcept { return text != nullptr ? text : ""; }

CopiedUString<UTF8> AnsiTextToUTF8(const char* text) {
  const char* begin = OrEmpty(text);
  return AnsiToUTF8(begin, begin + std::strlen(begin));
}

}  // namespace

void RaiseRequirementFailure(const char* file, int line, const char* text) {
  LogRequirementFailure(file, line, text);
  const CopiedUString<UTF8> s = AnsiTextToUTF8(text);
  const CopiedUString<UTF8> n = RequirementLineText(line);
  const CopiedUString<UTF8> f = AnsiTextToUTF8(PathFileName(file));
  // The text is used as written: no override replaces it.
  const CopiedUString<UTF8> message =
      FormatArguments<3>(
          FormatArguments<2>(
              FormatArguments<1>(FixedFormatString("Requirement failure at {f}: {n} ({s})"), f), n),
          s)
          .Expand();
  throw RequirementFailure(message.Text());
}

void LogRequirementFailure(const char* file, int line, const char* text) {
  static constexpr char kCategory[] = "critical";
  if (!IsLogEnabled(UTextRange<UTF8>(kCategory))) return;
  // A named local, so the line is delivered when this function returns.
  LogMessage message{UTextRange<UTF8>(kCategory), UTextRange<UTF8>()};
  message.Stream() << "REQUIREMENT FAILURE: " << OrEmpty(text) << " (" << PathFileName(file) << ":"
                   << static_cast<std::uint32_t>(line) << ")";
}

const char* PathFileName(const char* path) noexcept {
  if (path == nullptr) return "";
  const char* end = path + std::strlen(path);
  // Scans backwards, testing the byte before p: "src/a.cpp" stops with p at "a.cpp", and a path
  // ending in a separator gives the empty text. The result points into path.
  for (const char* p = end; p != path; --p) {
    if (p[-1] == '/' || p[-1] == '\\') return p;
  }
  return path;
}

CopiedUString<UTF8> RequirementLineText(int line) {
  // The cast turns -1 into 4294967295.
  return LocaleIntegerText(static_cast<std::uint32_t>(line));
}
