/*
 * Builds new strings from ranges, either as a NUL-terminated copy or by joining two, and
 * instantiates the string template once for both encodings.
 */
#include "base/strings/copied_ustring.h"

#include <stdexcept>

template class CopiedUString<UTF8>;
template class CopiedUString<UTF16>;

void ThrowUStringOutOfRange(const char* text) { throw std::out_of_range(text); }

namespace {

template <class Encoding>
CopiedUString<Encoding> NulTerminatedCopy(const UTextRange<Encoding>& text, bool alreadyTerminated) {
  CopiedUString<Encoding> result;
  // With alreadyTerminated, a 4-unit range ending in NUL gives length 3; an empty range gives an
  // empty string rather than a throw.
  result.AssignNulTerminated(text, alreadyTerminated);
  return result;
}

template <class Encoding>
CopiedUString<Encoding> Concatenate(const UTextRange<Encoding>& a, const UTextRange<Encoding>& b) {
  std::size_t total = AddUStringLengths(a.Length(), b.Length());
  CopiedUString<Encoding> result;
  // Reset sets the length at once but leaves the units unwritten, so the two copies must fill
  // exactly total: 40 and 30 units fill 70.
  result.Reset(total, total);
  std::char_traits<typename Encoding::Unit>::copy(result.Data(), a.begin(), a.Length());
  std::char_traits<typename Encoding::Unit>::copy(result.Data() + a.Length(), b.begin(), b.Length());
  return result;
}

}  // namespace

CopiedUString<UTF8> MakeNulTerminated(const UTextRange<UTF8>& text, bool alreadyTerminated) {
  return NulTerminatedCopy(text, alreadyTerminated);
}

CopiedUString<UTF16> MakeNulTerminated(const UTextRange<UTF16>& text, bool alreadyTerminated) {
  return NulTerminatedCopy(text, alreadyTerminated);
}

CopiedUString<UTF8> operator+(const UTextRange<UTF8>& a, const UTextRange<UTF8>& b) {
  return Concatenate(a, b);
}

CopiedUString<UTF16> operator+(const UTextRange<UTF16>& a, const UTextRange<UTF16>& b) {
  return Concatenate(a, b);
}
