// The {name} message formatter: scanning a format text, binding argument
// texts to its variables and expanding it.
//
// A format text is a sequence of tokens: a literal run (the bytes up to the
// next "{" or the end) or a variable ("{" name "}"). Braces have no escape;
// the built-in variables _obrace and _cbrace give them, and _cr, _lf, _crlf
// and _tab give CR, LF, CR LF and TAB. A "}" outside a variable is an
// ordinary byte. Arguments are bound to the variables of the key text in the
// order of appearance, every occurrence taking an argument of its own; the
// effective text (the key text or an override of it) is expanded by looking
// each variable up by name.
//
// Nothing here owns text: names, values and format texts are views the
// caller keeps alive until the expansion returns. Binding and expanding use
// only the caller's memory and are safe on any number of threads.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>

#include "base/format/format_errors.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// A bound variable: its name (the text between the braces) and its value.
struct FormatVariable {
  UTextRange<UTF8> name;
  UTextRange<UTF8> value;

  // Order of a variable table: by name, then by value, bytes as unsigned
  // values, a prefix before the longer text.
  friend bool operator<(const FormatVariable& a, const FormatVariable& b) noexcept {
    if (a.name < b.name) return true;
    if (b.name < a.name) return false;
    return a.value < b.value;
  }
};

// The position of a scan over a format text. Set the text and the position
// (or use the constructor), then call Next; to move on, copy nextPosition into
// position and call Next again.
struct FormatScanner {
  const char* textBegin = nullptr;
  const char* textEnd = nullptr;
  // Where the current token begins.
  const char* position = nullptr;
  // Where the token after it begins.
  const char* nextPosition = nullptr;
  // 1 when the current token is a variable.
  std::uint8_t isVariable = 0;
  // The name of a variable, or the bytes of a literal run; both null at the
  // end of the text.
  const char* tokenBegin = nullptr;
  const char* tokenEnd = nullptr;

  FormatScanner() noexcept = default;
  // A scan of the text standing at its begin; Next has not run yet.
  explicit FormatScanner(const UTextRange<UTF8>& text) noexcept
      : textBegin(text.begin()), textEnd(text.end()), position(text.begin()) {}

  // Computes the token that begins at the position. Throws
  // BadFormatStringError when a "{" there has no "}" after it.
  void Next();

  UTextRange<UTF8> Token() const noexcept { return UTextRange<UTF8>(tokenBegin, tokenEnd); }
};

// The six built-in variables, sorted by name: _cbrace "}", _cr CR, _crlf
// CR LF, _lf LF, _obrace "{", _tab TAB.
std::span<const FormatVariable> BuiltInFormatVariables() noexcept;

// True when the name begins with "_". Throws ImproperFormatVariableName for an
// empty name.
bool IsBuiltInFormatVariable(const UTextRange<UTF8>& name);

// Checks a name of a key text: not empty (else ImproperFormatVariableName); a
// name beginning with "_" must be a built-in (else UndefinedFormatVariable);
// in any other name every byte after the first must be 0-9, A-Z, "_" or a-z
// (else ImproperFormatVariableName).
void CheckFormatVariableName(const UTextRange<UTF8>& name);

// The value bound to the name in the sorted table [first, last) (with several
// entries of that name, the one with the smallest value). Throws
// UndefinedFormatVariable when the name is not there.
UTextRange<UTF8> FindFormatVariable(const UTextRange<UTF8>& name, const FormatVariable* first,
                                    const FormatVariable* last);

// The value of the scanner's current token: a literal run is its own value; a
// name beginning with "_" is looked up among the built-ins, any other in the
// table [first, last). Throws ImproperFormatVariableName for an empty name and
// UndefinedFormatVariable for an unknown one.
UTextRange<UTF8> LookUpFormatVariable(const FormatScanner& token, const FormatVariable* first,
                                      const FormatVariable* last);

// Binds the arguments [firstArgument, lastArgument), in order, to the
// variables of the key text that are not built-ins and sorts the table
// [firstVariable, lastVariable), which must have one entry per argument.
// Checks every name (CheckFormatVariableName) in text order; throws
// TooManyFormatArguments at a variable that finds no argument left, and
// TooFewFormatArguments when arguments are left over at the end.
void BindFormatArguments(const UTextRange<UTF8>& keyText, const UTextRange<UTF8>* firstArgument,
                         const UTextRange<UTF8>* lastArgument, FormatVariable* firstVariable,
                         FormatVariable* lastVariable);

// Walks the tokens of a format text; dereferencing gives the token's value
// from a variable table. Two iterators are equal when they stand at the same
// position.
class FormatTokenIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = UTextRange<UTF8>;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = UTextRange<UTF8>;

  FormatTokenIterator() noexcept = default;

  // At the first token of the text (the scanner has run once). Throws
  // BadFormatStringError when that token is an unclosed "{".
  static FormatTokenIterator Begin(const UTextRange<UTF8>& text, const FormatVariable* first,
                                   const FormatVariable* last);
  // At the end of the text.
  static FormatTokenIterator End(const UTextRange<UTF8>& text, const FormatVariable* first,
                                 const FormatVariable* last) noexcept;

  // The value of the current token (LookUpFormatVariable).
  UTextRange<UTF8> operator*() const { return LookUpFormatVariable(scanner_, first_, last_); }
  // Moves to the next token; throws BadFormatStringError for an unclosed "{".
  FormatTokenIterator& operator++();

  const FormatScanner& Scanner() const noexcept { return scanner_; }

  friend bool operator==(const FormatTokenIterator& a, const FormatTokenIterator& b) noexcept {
    return a.scanner_.position == b.scanner_.position;
  }

 private:
  FormatScanner scanner_;
  const FormatVariable* first_ = nullptr;
  const FormatVariable* last_ = nullptr;
};

// The values of the tokens from first up to last, concatenated into a new
// string of exactly their length (inline up to 64 bytes). Names met here are
// not checked further: a name that was not bound fails at its lookup.
CopiedUString<UTF8> ExpandFormat(FormatTokenIterator first, FormatTokenIterator last);
