/*
 * Turns host names into the ASCII form used on the network, alone or inside a URL. Pure ASCII
 * input takes a short way out and never reaches libidn2. Other names are converted, and the result
 * is checked against a fixed byte set before it is returned or spliced into the URL.
 */
#include "url/ascii_host_name.h"

#include <algorithm>
#include <memory>
#include <string>

#include <idn2.h>

#include "base/strings/byte_set.h"
#include "url/url_info.h"

namespace {

// The bytes of a host name in ASCII form (RFC 952 and RFC 1123 letters,
// digits, hyphens and dots, and the underscore that names in use hold).
constexpr ByteSet kHostNameBytes =
    ByteSet("-._").AddRange('a', 'z').AddRange('A', 'Z').AddRange('0', '9');

// The cast matters where char is signed: bytes from 0x80 up would be negative and pass the
// comparison. An empty text counts as ASCII.
bool IsAscii(const UTextRange<UTF8>& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

struct Idn2Free {
  void operator()(char* text) const noexcept { idn2_free(text); }
};

}  // namespace

HostNameNotConvertible::HostNameNotConvertible(const char* reason)
    : ExceptionPL(UTextRange<UTF8>(
          (std::string("The host name has no ASCII form: ") + reason).c_str())) {}

CopiedUString<UTF8> ASCIIHostName(const UTextRange<UTF8>& host) {
  if (IsAscii(host)) return CopiedUString<UTF8>(host);
  // libidn2 takes a NUL-terminated text.
  if (host.Contains('\0')) {
    throw HostNameNotConvertible("it holds a NUL character");
  }
  const std::string text(host.begin(), host.end());
  char* converted = nullptr;
  const int status =
      idn2_to_ascii_8z(text.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  // Takes ownership before the status check, so the throws below cannot leak the buffer.
  const std::unique_ptr<char, Idn2Free> owned(converted);
  if (status != IDN2_OK) throw HostNameNotConvertible(idn2_strerror(status));
  const UTextRange<UTF8> result(owned.get());
  if (!std::all_of(result.begin(), result.end(),
                   [](char byte) { return kHostNameBytes.Contains(byte); })) {
    throw HostNameNotConvertible("its mapped form holds characters a host name cannot hold");
  }
  return CopiedUString<UTF8>(result);
}

CopiedUString<UTF8> URLWithASCIIHost(const UTextRange<UTF8>& url) {
  const URLInfo info(url);
  if (!info.HasAuthority()) return CopiedUString<UTF8>(url);
  const UTextRange<UTF8> host = info.Host();
  if (IsAscii(host)) return CopiedUString<UTF8>(url);
  CopiedUString<UTF8> result(UTextRange<UTF8>(url.begin(), host.begin()));
  result += ASCIIHostName(host).Text();
  result += UTextRange<UTF8>(host.end(), url.end());
  return result;
}
