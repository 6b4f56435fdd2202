/*
 * Turns the body of a server's error answer into readable text, using the JSON template when it
 * can and the raw body otherwise.
 */
#include "server/server_error_message.h"

#include <vector>

#include "base/strings/auto_ustring.h"
#include "base/format/format_arguments.h"
#include "base/format/format_string.h"
#include "base/json/json_reading.h"
#include "server/required_json_members.h"

CopiedUString<UTF8> ServerErrorMessage(const UTextRange<UTF8>& body) {
  try {
    const SharingPtr<JSONValue> document = ParseJSON(body);
    AutoUString<UTF8> format;
    GetRequiredJSONText(document, UTextRange<UTF8>("format"), format, true);
    std::vector<CopiedUString<UTF8>> arguments;
    GetRequiredJSONStringArray(document, UTextRange<UTF8>("arguments"), arguments, true);
    CopiedUString<UTF8> exceptionType;
    GetRequiredJSONString(document, UTextRange<UTF8>("exceptiontype"), exceptionType, false);
    std::vector<UTextRange<UTF8>> ranges;
    ranges.reserve(arguments.size());
    // The ranges point into the strings of arguments, which must stay alive and unchanged until
    // the expansion is done.
    for (const CopiedUString<UTF8>& argument : arguments) ranges.push_back(argument.Text());
    return ExpandFormatString(FormatString(format.Text()), ranges);
  } catch (...) {
    // Catches failures of parsing, reading and expanding alike; this copy lies outside the try, so
    // running out of memory here still throws.
    return CopiedUString<UTF8>(body);
  }
}
