// Host names in the form the network uses: a name with non-ASCII characters
// in its ASCII form (IDNA, RFC 5890), made by libidn2 from the UTF-8 text
// itself, so the result is the same under every locale.
#pragma once

#include "base/errors/exception_pl.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// A host name with non-ASCII characters that has no ASCII form. The message
// gives libidn2's reason.
class HostNameNotConvertible : public ExceptionPL {
 public:
  explicit HostNameNotConvertible(const char* reason);
  OXL_EXCEPTION_TYPE_NAME("HostNameNotConvertible")
};

// The host as the network knows it. A host of ASCII bytes only is returned
// unchanged (a name, an IP address, a bracketed IPv6 literal), so names that
// worked before stay exactly as they were. Any other is converted by IDNA
// 2008 with the UTS #46 non-transitional mapping (libidn2's IDN2_NFC_INPUT |
// IDN2_NONTRANSITIONAL): fullwidth "ｌｏｃａｌｈｏｓｔ" gives "localhost",
// "Bücher.example" gives "xn--bcher-kva.example", "faß.de" keeps its ß
// ("xn--fa-hia.de"). Throws HostNameNotConvertible for text that is not
// UTF-8, a character IDNA does not allow, and a result that is not made of
// letters, digits, '-', '_' and '.' only (the mapping turns fullwidth '／',
// '＠' or '：' into URL delimiters, which must not reshape the URL).
CopiedUString<UTF8> ASCIIHostName(const UTextRange<UTF8>& host);

// The URL with its host (URLInfo::Host) replaced by ASCIIHostName of it; the
// rest of the text is kept byte for byte. A URL without an authority comes
// back unchanged. Throws as ASCIIHostName.
CopiedUString<UTF8> URLWithASCIIHost(const UTextRange<UTF8>& url);
