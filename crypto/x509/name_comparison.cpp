/*
 * Orders X.509 names by rules of its own instead of OpenSSL's. Each name is first reduced to the
 * entries that count, with their RDNs renumbered; the two lists are then walked from the back, and
 * the first difference decides. Values go through a loose comparison for PrintableString and a
 * byte comparison for other types. The equivalence check sits on top and asks the pair table
 * before it falls back to the plain comparison.
 */
#include "crypto/x509/name_comparison.h"

#include <cctype>
#include <cstring>
#include <vector>

#include <openssl/asn1.h>
#include <openssl/objects.h>

#include "crypto/x509/equivalent_issuer_table.h"

namespace SiteCertificate {
namespace {

// strncmp over n bytes: stops at the first difference or a zero byte.
bool AgreeOver(const unsigned char* value, const char* text, std::size_t n) {
  return std::strncmp(reinterpret_cast<const char*>(value), text, n) == 0;
}

// Only a PrintableString can be skipped; the same text in another string type, such as UTF8String,
// is compared like any entry.
bool IsSkippedEntry(const X509_NAME_ENTRY* entry) {
  const ASN1_STRING* value = X509_NAME_ENTRY_get_data(entry);
  if (value == nullptr || ASN1_STRING_type(value) != V_ASN1_PRINTABLESTRING) return false;
  const auto length = static_cast<std::size_t>(ASN1_STRING_length(value));
  const unsigned char* data = ASN1_STRING_get0_data(value);
  for (const char* text : {"CustomActions:", "CustomRetrievedProperties:"}) {
    // With the shorter length deciding, a value cut short matches as well: "Custom" agrees over 6
    // bytes and is skipped, and so is "CustomActions:abc", over 14.
    const std::size_t n = std::min(length, std::strlen(text));
    if (n == 0 || AgreeOver(data, text, n)) return true;
  }
  return false;
}

// An entry that takes part in the comparison, with the index of its RDN
// among the RDNs that hold such entries: a skipped entry standing before or
// between others must not make equal names differ.
struct ComparedEntry {
  const X509_NAME_ENTRY* entry;
  int set;
};

std::vector<ComparedEntry> ComparedEntries(const X509_NAME* name) {
  std::vector<ComparedEntry> entries;
  const int count = X509_NAME_entry_count(name);
  int lastRawSet = -1;
  int set = -1;
  for (int i = 0; i < count; ++i) {
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
    if (IsSkippedEntry(entry)) continue;
    // Entries of one RDN share a set number, so the count moves on only when that number changes.
    // If the entries have sets 0, 1, 1, 2 and the first is skipped, the rest get 0, 0, 1.
    if (X509_NAME_ENTRY_set(entry) != lastRawSet) {
      lastRawSet = X509_NAME_ENTRY_set(entry);
      ++set;
    }
    entries.push_back({entry, set});
  }
  return entries;
}

int LowerByte(unsigned char byte) { return std::tolower(byte); }

// Expects two values of the same type, which CompareNames has checked before; that is why only the
// type of the first is looked at here.
int CompareValues(const X509_NAME_ENTRY* x, const X509_NAME_ENTRY* y) {
  const ASN1_STRING* a = X509_NAME_ENTRY_get_data(x);
  const ASN1_STRING* b = X509_NAME_ENTRY_get_data(y);
  const int aLength = ASN1_STRING_length(a);
  const int bLength = ASN1_STRING_length(b);
  const unsigned char* aData = ASN1_STRING_get0_data(a);
  const unsigned char* bData = ASN1_STRING_get0_data(b);
  if (ASN1_STRING_type(a) == V_ASN1_PRINTABLESTRING) {
    return ComparePrintableStrings(aData, aLength, bData, bLength);
  }
  // Length goes before content, so "b" sorts ahead of "aa". Equal lengths also let the loop below
  // index both values with one bound.
  if (aLength != bLength) return aLength - bLength;
  const bool email = ASN1_STRING_type(a) == V_ASN1_IA5STRING &&
                     OBJ_obj2nid(X509_NAME_ENTRY_get_object(x)) == NID_pkcs9_emailAddress;
  for (int i = 0; i < aLength; ++i) {
    if (email) {
      const int difference = LowerByte(aData[i]) - LowerByte(bData[i]);
      if (difference != 0) return difference;
    } else if (aData[i] != bData[i]) {
      return aData[i] < bData[i] ? -1 : 1;
    }
  }
  return 0;
}

bool IsSpace(unsigned char byte) { return std::isspace(byte) != 0; }

}  // namespace

int ComparePrintableStrings(const unsigned char* x, int xLength, const unsigned char* y,
                            int yLength) {
  // A negative length counts as empty, which keeps the end from lying before the start.
  const unsigned char* xEnd = x + (xLength > 0 ? xLength : 0);
  const unsigned char* yEnd = y + (yLength > 0 ? yLength : 0);
  while (x != xEnd && IsSpace(*x)) ++x;
  while (y != yEnd && IsSpace(*y)) ++y;
  while (xEnd != x && IsSpace(xEnd[-1])) --xEnd;
  while (yEnd != y && IsSpace(yEnd[-1])) --yEnd;
  while (x != xEnd && y != yEnd) {
    // Both ends are trimmed, so a run of spaces found here is followed by another byte. "a  b" and
    // "a b" are equal, but white space facing a letter is a difference: "ab" against "a b" gives
    // 98 - 32 = 66.
    if (IsSpace(*x) && IsSpace(*y)) {
      while (x != xEnd && IsSpace(*x)) ++x;
      while (y != yEnd && IsSpace(*y)) ++y;
      continue;
    }
    const int difference = LowerByte(*x) - LowerByte(*y);
    if (difference != 0) return difference;
    ++x;
    ++y;
  }
  // One side is used up, and the bytes left on the other give the result: "ab" against "abcd"
  // gives -2, and 0 means both ended together.
  if (x == xEnd) return -static_cast<int>(yEnd - y);
  return static_cast<int>(xEnd - x);
}

int CompareNames(const X509_NAME* a, const X509_NAME* b) {
  const std::vector<ComparedEntry> x = ComparedEntries(a);
  const std::vector<ComparedEntry> y = ComparedEntries(b);
  auto i = x.rbegin();
  auto j = y.rbegin();
  for (; i != x.rend() && j != y.rend(); ++i, ++j) {
    const int typeDifference = ASN1_STRING_type(X509_NAME_ENTRY_get_data(i->entry)) -
                               ASN1_STRING_type(X509_NAME_ENTRY_get_data(j->entry));
    if (typeDifference != 0) return typeDifference;
    if (const int values = CompareValues(i->entry, j->entry); values != 0) return values;
    // The attribute type is checked last, so two entries with different types but equal values are
    // first ordered by their RDN index.
    if (i->set != j->set) return i->set - j->set;
    if (const int types = OBJ_cmp(X509_NAME_ENTRY_get_object(i->entry),
                                  X509_NAME_ENTRY_get_object(j->entry));
        types != 0) {
      return types;
    }
  }
  return static_cast<int>(x.size()) - static_cast<int>(y.size());
}

int NamesEquivalent(const X509_NAME* a, const X509_NAME* b) {
  for (const EquivalentIssuerPair& pair : EquivalentIssuerTable()) {
    const X509_NAME* p = X509_get_subject_name(pair.first.Get());
    const X509_NAME* q = X509_get_subject_name(pair.second.Get());
    // The names may match the same member or different ones, but both must match within one pair;
    // a match in one pair does not combine with a match in another.
    const bool aInPair = CompareNames(a, p) == 0 || CompareNames(a, q) == 0;
    if (aInPair && (CompareNames(b, p) == 0 || CompareNames(b, q) == 0)) return 0;
  }
  return CompareNames(a, b);
}

}  // namespace SiteCertificate
