/*
 * Reduces the many spellings of a character set's name to one, by two separate routes.
 * NormalizeCharsetName and SameCharsetName fold case and search the local alias table without
 * calling ICU. CanonicalCharsetName, IANACharsetName and DefaultCharsetName ask ICU, and give a
 * fixed answer for the Korean and Thai lists.
 */
#include "base/charsets/charset_names.h"

#include <unicode/ucnv.h>

#include <cstdint>
#include <iterator>

#include "base/errors/icu_library.h"
#include "base/strings/ascii.h"
#include "base/strings/byte_cursor.h"
#include "base/strings/text_comparison.h"

namespace {

struct CharsetAlias {
  const char* alias;
  const char* name;
};

// Sorted by alias in byte order; every alias in lower case.
constexpr CharsetAlias kAliases[] = {
    {"ansi_x3.4-1968", "us-ascii"},  {"ansi_x3.4-1986", "us-ascii"},
    {"ascii", "us-ascii"},           {"cp367", "us-ascii"},
    {"cp819", "iso-8859-1"},         {"csascii", "us-ascii"},
    {"csisolatin1", "iso-8859-1"},   {"ibm367", "us-ascii"},
    {"ibm819", "iso-8859-1"},        {"iso-ir-100", "iso-8859-1"},
    {"iso-ir-6", "us-ascii"},        {"iso646-us", "us-ascii"},
    {"iso_646.irv:1991", "us-ascii"}, {"iso_8859-1", "iso-8859-1"},
    {"iso_8859-1:1987", "iso-8859-1"}, {"l1", "iso-8859-1"},
    {"latin1", "iso-8859-1"},        {"us", "us-ascii"},
};

// The names of the Korean code page that all mean "windows-949-2000".
constexpr const char* kKoreanNames[] = {
    "windows-949-2000", "windows-949", "KS_C_5601-1987", "KS_C_5601-1989", "KSC_5601",
    "csKSC56011987",    "korean",      "iso-ir-149",     "ms949",          "x-KSC5601",
};

// The names of the Thai code page that all mean "windows-874-2000".
constexpr const char* kThaiNames[] = {
    "windows-874-2000", "TIS-620", "windows-874", "MS874", "x-windows-874",
};

template <std::size_t N>
bool IsOneOf(const std::string& name, const char* const (&names)[N]) {
  // ucnv_compareNames ignores case and punctuation, so "ks c 5601 1987" matches the listed
  // "KS_C_5601-1987". Unlike kAliases, these lists need no order.
  for (const char* known : names) {
    if (ICU().ucnv_compareNames(name.c_str(), known) == 0) return true;
  }
  return false;
}

// The table's name for a folded alias, or null.
const char* FindAlias(const UTextRange<UTF8>& folded) {
  std::size_t low = 0;
  std::size_t high = std::size(kAliases);
  // A matching alias can only lie in [low, high). For "latin1" the 18 entries are probed at 9
  // ("iso-ir-100"), 14 ("iso_8859-1:1987") and 16, which matches. An entry added out of order
  // could be missed.
  while (low < high) {
    std::size_t middle = low + (high - low) / 2;
    int order = CompareCStringToRange(kAliases[middle].alias, folded);
    if (order == 0) return kAliases[middle].name;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

}  // namespace

ConstData<48> NormalizeCharsetName(const ConstData<48>& name) {
  // Folding does not change the length, so a buffer of the name's own capacity is enough;
  // out.position marks where the folded bytes end.
  std::uint8_t buffer[48];
  ConstByteCursor in{name.begin(), name.end()};
  ByteCursor out{buffer, buffer + sizeof buffer};
  Ascii::LowerCase(in, out);
  ConstData<48> folded(buffer, out.position);
  if (const char* known = FindAlias(folded.Text())) return ConstData<48>(UTextRange<UTF8>(known));
  return folded;
}

bool SameCharsetName(const ConstData<48>& a, const ConstData<48>& b) {
  return Ascii::EqualIgnoringCase(NormalizeCharsetName(a).Text(), NormalizeCharsetName(b).Text());
}

std::string CanonicalCharsetName(const std::string& name) {
  // Tested before ICU is asked, because a Korean name that has an IANA name would otherwise come
  // back as that one.
  if (IsOneOf(name, kKoreanNames)) return "windows-949-2000";
  std::string iana = IANACharsetName(name);
  if (!iana.empty()) return iana;
  return name;
}

std::string IANACharsetName(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  const char* standard = ICU().ucnv_getStandardName(name.c_str(), "IANA", &status);
  // ICU gives null when it knows no IANA name; only then is the Thai list tried.
  if (U_SUCCESS(status) && standard != nullptr && *standard != '\0') return standard;
  if (IsOneOf(name, kThaiNames)) return "windows-874-2000";
  return std::string();
}

std::string DefaultCharsetName() { return CanonicalCharsetName(ICU().ucnv_getDefaultName()); }
