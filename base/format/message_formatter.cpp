/*
 * Splits a format text into literal runs and variables, fills a variable table from a key text and
 * its arguments, and builds the expanded string. BindFormatArguments comes first, because it
 * checks the names and sorts the table that lookups search by halving. FormatTokenIterator then
 * drives a FormatScanner over the effective text and resolves each token through
 * LookUpFormatVariable, and ExpandFormat joins the results. Names beginning with an underscore
 * bypass the caller's table and take no argument.
 */
#include "base/format/message_formatter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "base/strings/ascii.h"
#include "base/strings/ustring_capacity.h"

namespace {

// Must stay sorted by name in byte order, because FindFormatVariable runs a binary search on it.
constexpr FormatVariable kBuiltInVariables[] = {
    {"_cbrace", "}"}, {"_cr", "\r"}, {"_crlf", "\r\n"},
    {"_lf", "\n"},    {"_obrace", "{"}, {"_tab", "\t"},
};

const char* Find(const char* begin, const char* end, char unit) noexcept {
  // memchr must not be given a null pointer even for zero bytes, so an empty range returns before
  // the call.
  if (begin == end) return end;
  const void* found = std::memchr(begin, unit, static_cast<std::size_t>(end - begin));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

}  // namespace

void FormatScanner::Next() {
  if (position == textEnd) {
    isVariable = 0;
    tokenBegin = tokenEnd = nullptr;
    nextPosition = textEnd;
    return;
  }
  // In "Hi {n}!" successive tokens are the literal "Hi ", the name "n" and the literal "!", with
  // nextPosition at offsets 3, 6 and 7.
  const char* open = Find(position, textEnd, '{');
  if (open != position) {
    isVariable = 0;
    tokenBegin = position;
    tokenEnd = open;
    nextPosition = open;
    return;
  }
  // The next closing brace ends the name whatever stands before it, so "{a{b}" yields the name
  // "a{b" and "{}" an empty one; both pass here and are left to the name checks and lookups.
  const char* close = Find(open + 1, textEnd, '}');
  if (close == textEnd) throw BadFormatStringError();
  isVariable = 1;
  tokenBegin = open + 1;
  tokenEnd = close;
  nextPosition = close + 1;
}

std::span<const FormatVariable> BuiltInFormatVariables() noexcept { return kBuiltInVariables; }

bool IsBuiltInFormatVariable(const UTextRange<UTF8>& name) {
  if (name.IsEmpty()) throw ImproperFormatVariableName();
  return name[0] == '_';
}

void CheckFormatVariableName(const UTextRange<UTF8>& name) {
  if (IsBuiltInFormatVariable(name)) {
    std::span<const FormatVariable> builtIns = BuiltInFormatVariables();
    // Called only for its exception: an unknown underscore name throws, and the value found is
    // dropped.
    FindFormatVariable(name, builtIns.data(), builtIns.data() + builtIns.size());
    return;
  }
  const ByteSet& word = Ascii::WordCharacters();
  for (const char* p = name.begin() + 1; p != name.end(); ++p) {
    if (!word.Contains(static_cast<unsigned char>(*p))) throw ImproperFormatVariableName();
  }
}

UTextRange<UTF8> FindFormatVariable(const UTextRange<UTF8>& name, const FormatVariable* first,
                                    const FormatVariable* last) {
  // The probe's empty value sorts before any other, so lower_bound stops at the first entry of the
  // name; the test after it turns a near miss into an error.
  const FormatVariable* found = std::lower_bound(first, last, FormatVariable{name, {}});
  if (found == last || !(found->name == name)) throw UndefinedFormatVariable();
  return found->value;
}

UTextRange<UTF8> LookUpFormatVariable(const FormatScanner& token, const FormatVariable* first,
                                      const FormatVariable* last) {
  UTextRange<UTF8> text = token.Token();
  if (token.isVariable == 0) return text;
  if (IsBuiltInFormatVariable(text)) {
    std::span<const FormatVariable> builtIns = BuiltInFormatVariables();
    return FindFormatVariable(text, builtIns.data(), builtIns.data() + builtIns.size());
  }
  return FindFormatVariable(text, first, last);
}

void BindFormatArguments(const UTextRange<UTF8>& keyText, const UTextRange<UTF8>* firstArgument,
                         const UTextRange<UTF8>* lastArgument, FormatVariable* firstVariable,
                         FormatVariable* lastVariable) {
  const UTextRange<UTF8>* argument = firstArgument;
  FormatVariable* variable = firstVariable;
  for (FormatScanner scanner(keyText); scanner.position != scanner.textEnd;
       scanner.position = scanner.nextPosition) {
    scanner.Next();
    if (scanner.isVariable == 0) continue;
    UTextRange<UTF8> name = scanner.Token();
    CheckFormatVariableName(name);
    if (IsBuiltInFormatVariable(name)) continue;
    if (argument == lastArgument || variable == lastVariable) throw TooManyFormatArguments();
    *variable++ = FormatVariable{name, *argument++};
  }
  if (argument != lastArgument || variable != lastVariable) throw TooFewFormatArguments();
  // Lookups need this order. Key text "{b}{a}{b}" with arguments 2, 1, 3 becomes (a,1), (b,2),
  // (b,3), so both places of b expand to 2.
  std::sort(firstVariable, lastVariable);
}

FormatTokenIterator FormatTokenIterator::Begin(const UTextRange<UTF8>& text,
                                               const FormatVariable* first,
                                               const FormatVariable* last) {
  FormatTokenIterator it = End(text, first, last);
  it.scanner_.position = text.begin();
  it.scanner_.Next();
  return it;
}

FormatTokenIterator FormatTokenIterator::End(const UTextRange<UTF8>& text,
                                             const FormatVariable* first,
                                             const FormatVariable* last) noexcept {
  FormatTokenIterator it;
  it.scanner_ = FormatScanner(text);
  // Equality compares position alone, so standing at the text's end is enough to stop a loop.
  it.scanner_.position = it.scanner_.nextPosition = text.end();
  it.first_ = first;
  it.last_ = last;
  return it;
}

FormatTokenIterator& FormatTokenIterator::operator++() {
  scanner_.position = scanner_.nextPosition;
  scanner_.Next();
  return *this;
}

CopiedUString<UTF8> ExpandFormat(FormatTokenIterator first, FormatTokenIterator last) {
  // Two passes over the tokens: the first adds up the length (and meets every
  // failure before anything is allocated), the second copies into a buffer of
  // exactly that length.
  std::size_t length = 0;
  for (FormatTokenIterator it = first; !(it == last); ++it) {
    length = AddUStringLengths(length, (*it).Length());
  }
  CopiedUString<UTF8> result;
  result.Reset(length, 0);
  char* out = result.Data();
  for (FormatTokenIterator it = first; !(it == last); ++it) {
    UTextRange<UTF8> value = *it;
    if (value.IsEmpty()) continue;
    std::memcpy(out, value.begin(), value.Length());
    out += value.Length();
  }
  return result;
}
