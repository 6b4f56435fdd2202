#include "server/principal_names_host.h"

#include <string>

#include "base/strings/ascii.h"
#include "http/hosts_share_address.h"

namespace {

// The host without the brackets of an IPv6 literal.
UTextRange<UTF8> Unbracketed(const UTextRange<UTF8>& host) {
  const char* begin = host.begin();
  const char* end = host.end();
  if (end - begin >= 2 && *begin == '[' && end[-1] == ']') return UTextRange<UTF8>(begin + 1, end - 1);
  return host;
}

}  // namespace

bool PrincipalNamesHost(const ServicePrincipalName& principal, const UTextRange<UTF8>& host) {
  const CopiedUString<UTF8>* instance = principal.InstanceName();
  if (instance == nullptr) return false;
  const UTextRange<UTF8> named = Unbracketed(instance->Text());
  const UTextRange<UTF8> asked = Unbracketed(host);
  if (named.IsEmpty() || asked.IsEmpty()) return false;
  if (Ascii::EqualIgnoringCase(named, asked)) return true;
  return HostsShareAnAddress(std::string(named.begin(), named.end()),
                             std::string(asked.begin(), asked.end()));
}
