// Character-set names: a cheap local comparison with a fixed alias table,
// and the canonical names that ICU gives.
#pragma once

#include <string>

#include "base/strings/const_data.h"

// The name folded to lower case (US-ASCII letters only) and, when it is one
// of the aliases of US-ASCII or ISO-8859-1 in the local table, that set's
// name: "Latin1" gives "iso-8859-1", "Shift_JIS" gives "shift_jis".
ConstData<48> NormalizeCharsetName(const ConstData<48>& name);

// The normalised names are equal, ignoring case. Only the local table is
// consulted: "IBM367" and "US-ASCII" are the same, "utf8" and "UTF-8" not.
bool SameCharsetName(const ConstData<48>& a, const ConstData<48>& b);

// The name by which the system knows a character set, first match wins: one
// of the Korean code page's names (compared with ICU's loose name
// comparison) gives "windows-949-2000"; a name with an IANA name gives that;
// any other name comes back unchanged.
std::string CanonicalCharsetName(const std::string& name);

// ICU's IANA name for the name; else "windows-874-2000" for one of the Thai
// code page's names (loose comparison); else the empty text.
std::string IANACharsetName(const std::string& name);

// The canonical name of ICU's default converter.
std::string DefaultCharsetName();
