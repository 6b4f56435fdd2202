#include "http/host_addresses.h"

#include <algorithm>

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

}  // namespace

std::vector<std::string> HostAddresses(const std::string& host) {
  std::vector<std::string> addresses;
  const ResolvedAddresses resolved(host);
  for (const win32::ADDRINFOA* entry = resolved.First(); entry != nullptr; entry = entry->ai_next) {
    char text[64];
    if (win32::NumericAddressText(entry->ai_addr, entry->ai_addrlen, text, sizeof text) != 0) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  return addresses;
}
