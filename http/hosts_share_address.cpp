#include "http/hosts_share_address.h"

#include <cstring>

#include "win32/sockets.h"

namespace {

// The stream addresses a host resolves to, freed with the object; none when
// it does not resolve.
class ResolvedAddresses {
 public:
  explicit ResolvedAddresses(const std::string& host) {
    win32::ADDRINFOA hints{};
    hints.ai_family = win32::kAddressFamilyUnspecified;
    hints.ai_socktype = win32::kSocketTypeStream;
    hints.ai_protocol = win32::kProtocolTCP;
    // A NUL would cut the name short: "localhost\0.evil" is no localhost.
    if (host.empty() || host.find('\0') != std::string::npos ||
        win32::getaddrinfo(host.c_str(), nullptr, &hints, &list_) != 0) {
      list_ = nullptr;
    }
  }
  ResolvedAddresses(const ResolvedAddresses&) = delete;
  ResolvedAddresses& operator=(const ResolvedAddresses&) = delete;
  ~ResolvedAddresses() { win32::freeaddrinfo(list_); }
  const win32::ADDRINFOA* First() const noexcept { return list_; }

 private:
  win32::ADDRINFOA* list_ = nullptr;
};

bool IsInternetAddress(const win32::ADDRINFOA& entry) {
  return entry.ai_family == win32::kAddressFamilyIPv4 || entry.ai_family == win32::kAddressFamilyIPv6;
}

// Both answers were resolved without a service, so their ports are 0 and
// equal addresses have equal bytes.
bool SameAddress(const win32::ADDRINFOA& a, const win32::ADDRINFOA& b) {
  return a.ai_family == b.ai_family && a.ai_addrlen == b.ai_addrlen &&
         std::memcmp(static_cast<const void*>(a.ai_addr), static_cast<const void*>(b.ai_addr),
                     a.ai_addrlen) == 0;
}

}  // namespace

bool HostsShareAnAddress(const std::string& a, const std::string& b) {
  const ResolvedAddresses first(a);
  if (first.First() == nullptr) return false;
  const ResolvedAddresses second(b);
  for (const win32::ADDRINFOA* x = first.First(); x != nullptr; x = x->ai_next) {
    if (!IsInternetAddress(*x)) continue;
    for (const win32::ADDRINFOA* y = second.First(); y != nullptr; y = y->ai_next) {
      if (SameAddress(*x, *y)) return true;
    }
  }
  return false;
}
