// Trimming, splitting and rewriting text.
//
// ASCII whitespace here is TAB, LF, CR and SP; units from 0x80 up are never
// whitespace. A reversed range reads as empty. Results are ranges into the
// input, or new strings; the input is never changed.
#pragma once

#include <vector>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// The range without its leading and trailing ASCII whitespace; a range of
// whitespace only gives an empty range at its end.
UTextRange<UTF8> Trim(const UTextRange<UTF8>& text) noexcept;

// The range without its leading ASCII whitespace.
UTextRange<UTF8> TrimLeft(const UTextRange<UTF8>& text) noexcept;

// The pieces of the text between occurrences of the separator, left to
// right, as ranges into the text. With trim, each piece loses its leading and
// trailing ASCII whitespace. Empty pieces are kept only with keepEmpty. An
// empty separator gives the whole text as one piece; a text ending with the
// separator has a final empty piece; an empty text has one empty piece.
std::vector<UTextRange<UTF8>> SplitText(const UTextRange<UTF8>& text,
                                        const UTextRange<UTF8>& separator, bool trim,
                                        bool keepEmpty);

// A copy of the text with every occurrence of the pattern, found left to
// right without overlap, replaced; an empty pattern leaves the text as it
// is. The result's buffer starts at 256 units and grows as appends do.
CopiedUString<UTF8> ReplaceAll(const UTextRange<UTF8>& text, const UTextRange<UTF8>& pattern,
                               const UTextRange<UTF8>& replacement);
CopiedUString<UTF16> ReplaceAll(const UTextRange<UTF16>& text, const UTextRange<UTF16>& pattern,
                                const UTextRange<UTF16>& replacement);
