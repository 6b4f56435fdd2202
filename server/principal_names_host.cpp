#include "server/principal_names_host.h"

#include <vector>

#include "base/strings/ascii.h"
#include "http/host_addresses.h"

namespace {

// The host without the brackets of an IPv6 literal.
UTextRange<UTF8> Unbracketed(const UTextRange<UTF8>& host) {
  const char* begin = host.begin();
  const char* end = host.end();
  if (end - begin >= 2 && *begin == '[' && end[-1] == ']') return UTextRange<UTF8>(begin + 1, end - 1);
  return host;
}

// The instance's host, unbracketed; empty when the principal has none.
UTextRange<UTF8> InstanceHost(const ServicePrincipalName& principal) {
  const CopiedUString<UTF8>* instance = principal.InstanceName();
  return instance == nullptr ? UTextRange<UTF8>() : Unbracketed(instance->Text());
}

// Whether Kerberos reads the principal's parts as this check does: in a
// Kerberos name "@" starts the realm and "\" escapes the next character, so
// a text with either names another principal, perhaps of another realm,
// than the one checked.
bool ReadAsKerberosReadsIt(const ServicePrincipalName& principal) {
  for (const CopiedUString<UTF8>* part : {principal.ServiceClass(), principal.InstanceName(),
                                             principal.ServiceName()}) {
    if (part == nullptr) continue;
    for (const char c : *part) {
      if (c == '@' || c == '\\') return false;
    }
  }
  return true;
}

// Whether the principal is the realm's ticket-granting service ("krbtgt", in
// any case). A token for it carries the user's ticket-granting ticket, which
// serves every service of the realm, whatever host its instance reads as (a
// realm's name is often a host's too).
bool NamesTicketGrantingService(const ServicePrincipalName& principal) {
  const CopiedUString<UTF8>* serviceClass = principal.ServiceClass();
  return serviceClass != nullptr &&
         Ascii::EqualIgnoringCase(serviceClass->Text(), UTextRange<UTF8>("krbtgt"));
}

}  // namespace

bool PrincipalNamesHost(const ServicePrincipalName& principal, const UTextRange<UTF8>& host,
                        const UTextRange<UTF8>& connectedAddress,
                        std::span<const std::string> instanceAddresses) {
  if (!ReadAsKerberosReadsIt(principal) || NamesTicketGrantingService(principal)) return false;
  const UTextRange<UTF8> named = InstanceHost(principal);
  const UTextRange<UTF8> asked = Unbracketed(host);
  if (named.IsEmpty() || asked.IsEmpty()) return false;
  if (Ascii::EqualIgnoringCase(named, asked)) return true;
  if (connectedAddress.IsEmpty()) return false;
  for (const std::string& address : instanceAddresses) {
    if (Ascii::EqualIgnoringCase(UTextRange<UTF8>(std::string_view(address)), connectedAddress)) return true;
  }
  return false;
}

bool PrincipalNamesHost(const ServicePrincipalName& principal, const UTextRange<UTF8>& host,
                        const UTextRange<UTF8>& connectedAddress) {
  if (PrincipalNamesHost(principal, host, connectedAddress, {})) return true;
  const UTextRange<UTF8> named = InstanceHost(principal);
  if (!ReadAsKerberosReadsIt(principal) || NamesTicketGrantingService(principal) || named.IsEmpty() ||
      Unbracketed(host).IsEmpty() || connectedAddress.IsEmpty()) {
    return false;
  }
  const std::vector<std::string> addresses = HostAddresses(std::string(named.begin(), named.end()));
  return PrincipalNamesHost(principal, host, connectedAddress, addresses);
}
