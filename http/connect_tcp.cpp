#include "http/connect_tcp.h"

#include <algorithm>
#include <cstdint>

#include "base/numerals/numerals.h"
#include "http/socket_errors.h"

namespace {

using Clock = std::chrono::steady_clock;

// Owns the answer of a name resolution.
class AddressInfoList {
 public:
  explicit AddressInfoList(win32::ADDRINFOA* list) noexcept : list_(list) {}
  AddressInfoList(const AddressInfoList&) = delete;
  AddressInfoList& operator=(const AddressInfoList&) = delete;
  ~AddressInfoList() { win32::freeaddrinfo(list_); }
  const win32::ADDRINFOA* First() const noexcept { return list_; }

 private:
  win32::ADDRINFOA* list_;
};

// The time up to the deadline in whole milliseconds, rounded up; 0 when it
// has passed.
win32::DWORD MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<win32::DWORD>(std::clamp<decltype(left)>(left, 0, INT32_MAX));
}

// The host as the resolver reads it: in an IPv6 address whose zone is
// written as a URL writes it (RFC 6874: "fe80::1%25lo", as libcurl takes
// it), the "%25" before the zone is the "%" the resolver expects.
std::string ResolvableHost(const std::string& host) {
  if (host.find(':') == std::string::npos) return host;
  const std::size_t zone = host.find('%');
  if (zone == std::string::npos || host.compare(zone, 3, "%25") != 0) return host;
  return host.substr(0, zone + 1) + host.substr(zone + 3);
}

}  // namespace

SocketHandle ConnectTCP(const std::string& host, int port, std::chrono::microseconds timeLimit) {
  win32::ADDRINFOA hints{};
  hints.ai_family = win32::kAddressFamilyUnspecified;
  hints.ai_socktype = win32::kSocketTypeStream;
  hints.ai_protocol = win32::kProtocolTCP;
  const ConstData<10> service = UnsignedDecimalNumeral(static_cast<std::uint16_t>(port), 1);
  win32::ADDRINFOA* found = nullptr;
  const std::string resolved = ResolvableHost(host);
  const int status = win32::getaddrinfo(resolved.c_str(), service.CString(), &hints, &found);
  if (status != 0) ThrowSocketError(status);
  const AddressInfoList addresses(found);
  const Clock::time_point deadline = Clock::now() + timeLimit;

  int lastError = 0;
  for (const win32::ADDRINFOA* entry = addresses.First(); entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != win32::kAddressFamilyIPv4 && entry->ai_family != win32::kAddressFamilyIPv6) {
      continue;
    }
    const win32::DWORD left = MillisecondsUntil(deadline);
    if (left == 0) {
      lastError = static_cast<int>(win32::WSAETIMEDOUT);
      break;
    }
    SocketHandle socket(win32::socket(entry->ai_family, win32::kSocketTypeStream, win32::kProtocolTCP));
    if (socket.IsValid() &&
        win32::ConnectWithin(socket.Get(), entry->ai_addr, entry->ai_addrlen, left) == 0) {
      return socket;
    }
    lastError = static_cast<int>(win32::WSAGetLastError());
  }
  ThrowSocketError(lastError);
}
