// Comparison and search over text and byte ranges.
//
// Units are compared as unsigned values, so these functions serve byte data
// (digests, certificate fields) as well as text. A reversed range reads as
// empty; nothing here fails or allocates, except ToStdString, which may
// exhaust the heap.
#pragma once

#include <string>

#include "base/strings/text_encodings.h"
#include "base/strings/utext_range.h"

// True when both ranges have the same length and the same units; two empty
// ranges are equal.
bool EqualTexts(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept;
bool EqualTexts(const UTextRange<UTF16>& a, const UTextRange<UTF16>& b) noexcept;

// EqualTexts for byte data that is not text.
bool EqualData(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) noexcept;

// True when the units [a, aEnd) equal as many units starting at b.
bool EqualBytes(const char* a, const char* aEnd, const char* b) noexcept;

// The first occurrence of the pattern [patternBegin, patternEnd) in the
// haystack [first, last), scanning left to right: first when the pattern is
// empty; last when there is none or the pattern is longer than the haystack.
const char* SearchBytes(const char* first, const char* last, const char* patternBegin,
                        const char* patternEnd) noexcept;
const char16_t* SearchWideUnits(const char16_t* first, const char16_t* last,
                                const char16_t* patternBegin, const char16_t* patternEnd) noexcept;

// Copies min(source length, destination size) units into [destinationBegin,
// destinationEnd) and returns the part of the source that was not copied.
UTextRange<UTF8> CopyBounded(const UTextRange<UTF8>& source, char* destinationBegin,
                             char* destinationEnd) noexcept;

// A std::string of the units [begin, end); a null begin gives an empty string.
std::string ToStdString(const char* begin, const char* end);

// Three-way comparison of a NUL-terminated text (null reads as empty) with a
// byte range, bytes as unsigned values and the range's end read as a 0 byte:
// -1 when the text ends while the range still has bytes, else the first
// difference (text byte minus range byte, or minus 0 past the range's end),
// 0 when both end together. The sorted name tables whose keys arrive in lower
// case are searched with it.
int CompareCStringToRange(const char* text, const UTextRange<UTF8>& range) noexcept;
