/*
 * Turns the text of the operator list into operator records. ParseOperatorList checks the version
 * line and cuts the text into records, ReadRecord looks up each field by name and decides whether
 * the record is kept, and AddOperator marks duplicates while appending. Fields are searched by
 * name from the start of the record, so their order is free and the first occurrence of a name
 * counts.
 */
#include "crypto/masthead/operator_list.h"

#include <cstdint>

#include "base/numerals/numeral_parsing.h"
#include "base/strings/ascii.h"

namespace {

UTextRange<UTF8> Range(std::string_view text) { return UTextRange<UTF8>(text); }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the record's fields; false when the record is not to be kept.
bool ReadRecord(std::string_view record, bool percentDecoding, MastheadOperator& result) {
  const CopiedUString<UTF8> seq = OperatorListFieldValue(record, ":seq=", percentDecoding);
  result.seq = static_cast<std::int32_t>(SpacedUnsignedNumeralValue(seq.Text()));
  result.cn = OperatorListFieldValue(record, ":cn=", percentDecoding);
  result.type = OperatorListFieldValue(record, ":type=", percentDecoding);
  result.dbname = OperatorListFieldValue(record, ":dbname=", percentDecoding);
  const CopiedUString<UTF8> actions = OperatorListFieldValue(record, ":actions=", percentDecoding);
  const CopiedUString<UTF8> dbis = OperatorListFieldValue(record, ":dbis=", percentDecoding);
  // An exact, case-sensitive match: any other non-empty value keeps the record but leaves its
  // actions disabled.
  result.actionsEnabled = std::string_view(actions.begin(), actions.Length()) == "Enable";
  // A missing field reads as false and, unlike the fields tested below, does not cause the record
  // to be dropped.
  result.dbis = !dbis.IsEmpty() && Ascii::EqualIgnoringCase(dbis.Text(), Range("true"));
  result.valid = true;
  return result.seq > 0 && !result.cn.IsEmpty() && !result.type.IsEmpty() &&
         !result.dbname.IsEmpty() && !actions.IsEmpty();
}

}  // namespace

CopiedUString<UTF8> OperatorListFieldValue(std::string_view record, std::string_view field,
                                           bool percentDecoding) {
  const std::size_t found = record.find(field);
  if (found == std::string_view::npos) return {};
  const std::size_t start = found + field.size();
  // The closing colon may also open the next field. In ":seq=1:cn=Ann:type=" the name ":cn=" is
  // found at 6, the value starts at 10 and ends before the colon at 13, giving "Ann".
  const std::size_t end = record.find(':', start);
  if (end == std::string_view::npos) return {};
  const std::string_view value = record.substr(start, end - start);
  if (!percentDecoding) return CopiedUString<UTF8>(Range(value));
  // Decoding follows the cut at the colon, so "a%3Ab" can carry a colon into the value as "a:b".
  CopiedUString<UTF8> decoded;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char byte = value[i];
    if (byte == '%') {
      // Both digits must lie inside the value: for "%4" the test is 2 >= 2 and the result is
      // empty.
      if (i + 2 >= value.size()) return {};
      const int high = HexValue(value[i + 1]);
      const int low = HexValue(value[i + 2]);
      if (high < 0 || low < 0) return {};
      byte = static_cast<char>(high * 16 + low);
      // Steps over the digits, so a decoded byte is not examined again: "%2541" becomes "%41", not
      // "A".
      i += 2;
    }
    decoded.Append(UTextRange<UTF8>(&byte, &byte + 1));
  }
  return decoded;
}

void AddOperator(MastheadOperatorList& operators, MastheadOperator added) {
  if (!added.dbis) {
    // The loop does not stop at a match, and invalid operators stay in the list, so a third
    // duplicate still finds the first two and is marked as well.
    for (MastheadOperator& earlier : operators) {
      if (!earlier.dbis && Ascii::EqualIgnoringCase(earlier.cn.Text(), added.cn.Text()) &&
          Ascii::EqualIgnoringCase(earlier.type.Text(), added.type.Text())) {
        earlier.valid = false;
        added.valid = false;
      }
    }
  }
  operators.push_back(std::move(added));
}

bool ParseOperatorList(Masthead& masthead, const UTextRange<UTF8>& text, bool percentDecoding) {
  // Done before the version check, so a false return leaves the list empty.
  masthead.operators.clear();
  const std::string_view all(text.begin(), text.Length());
  constexpr std::string_view kVersion = "version=2";
  // The version text fills indexes 0 to 8, so this length test also makes the read of index 9
  // valid.
  if (all.size() <= 11 ||
      !Ascii::EqualIgnoringCase(Range(all.substr(0, kVersion.size())), Range(kVersion)) ||
      !IsLineEnd(all[kVersion.size()])) {
    return false;
  }
  std::size_t position = all.find_first_not_of("\t\n\r ", kVersion.size());
  while (position != std::string_view::npos) {
    const std::size_t end = all.find_first_of("\r\n", position);
    if (end == std::string_view::npos) break;  // a record needs a line end after it
    MastheadOperator record;
    if (ReadRecord(all.substr(position, end - position), percentDecoding, record)) {
      AddOperator(masthead.operators, std::move(record));
    }
    // Skips blank lines and any text before the colon. The character at end is a CR or LF, so the
    // new position lies beyond it and the loop advances.
    position = all.find(':', end);
  }
  return true;
}
