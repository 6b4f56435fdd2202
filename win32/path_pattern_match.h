// Wildcard matching of file names, as the shell's PathMatchSpecW does it.
#pragma once

#include <string_view>

#include "win32/win32_types.h"

namespace win32 {

// TRUE when the name matches the pattern list: '*' stands for any run of characters,
// '?' for exactly one character (a surrogate pair counts as one), and every
// other character for itself, ASCII letters compared without regard to case.
// The list may hold several patterns separated by ';' (spaces before a
// pattern are ignored); "*.*" matches every name, also one without a dot.
// FALSE when either argument is null.
BOOL PathMatchSpecW(LPCWSTR name, LPCWSTR patterns) noexcept;

// For the layer's own use: the match of one pattern (no ';' lists), the rule
// of PathMatchSpecW and of the directory searches.
bool MatchesWildcard(std::u16string_view name, std::u16string_view pattern) noexcept;

}  // namespace win32
