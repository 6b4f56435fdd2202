/*
 * Turns the bytes a user supplied into owned UTF-8 text by one of two routes: text is decoded from
 * the console's character set, while a path is only validated as UTF-8 and copied byte for byte.
 * Either route ends in a CLIError whose message starts with the caller's description of the
 * source.
 */
#include "cli/user_text.h"

#include <string_view>

#include "cli/cli_error.h"
#include "cli/console_charset.h"
#include "base/charsets/utf8_validation.h"

CopiedUString<UTF8> UserText(const UTextRange<UTF8>& bytes, const std::string& what) {
  const auto charset = ConsoleCharset();
  CopiedUString<UTF8> text;
  if (!charset->Decode(bytes, text)) {
    const std::string message =
        what + " is not text in the locale's character set (" + charset->Name() + ").";
    ThrowCLIError(UTextRange<UTF8>(std::string_view(message)), -1);
  }
  return text;
}

CopiedUString<UTF8> UserPath(const UTextRange<UTF8>& bytes, const std::string& what) {
  if (!ValidateUTF8(bytes).Succeeded()) {
    const std::string message = what + " is not UTF-8: it cannot be used.";
    ThrowCLIError(UTextRange<UTF8>(std::string_view(message)), -1);
  }
  return CopiedUString<UTF8>(bytes);
}
