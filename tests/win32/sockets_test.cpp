// Winsock's socket functions over POSIX sockets: the error codes, name
// resolution, and the connect and wait with a time limit.
#include "win32/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "win32/errno_map.h"
#include "win32/format_message.h"

using namespace win32;

namespace {

// A listening socket on 127.0.0.1 at an ephemeral port.
struct Listener {
  // Initialized before the constructor's body runs, so bind gets an open socket.
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  Listener() {
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero here, which asks the system for a free one; getsockname below then
    // writes the chosen port back into address for clients to use.
    bind(socket, reinterpret_cast<sockaddr*>(&address), length);
    // The system completes connections into this queue before accept is called, which lets one
    // thread connect first and accept later.
    listen(socket, 4);
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  }
  // A test that closes the socket early must set it to -1, so that this close fails harmlessly
  // instead of closing a descriptor that has since reused the number.
  ~Listener() { close(socket); }
};

}  // namespace

// Several errno values may share one code: EMFILE and ENFILE both become 10024. The context
// argument matters, since ETIMEDOUT is 10060 for a socket but ERROR_TIMEOUT without it.
TEST(Sockets, ErrnoBecomesTheWinsockCodeWithItsText) {
  const struct {
    int error;
    DWORD code;
  } cases[] = {
      {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {EINTR, 10004},     {EMFILE, 10024},
      {ENFILE, 10024},       {EINPROGRESS, 10036}, {EADDRINUSE, 10048}, {ENETUNREACH, 10051},
      {EHOSTUNREACH, 10065}, {ECONNRESET, 10054}, {EPIPE, 10058},     {EBADF, 10038},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorFromErrno(c.error, ErrnoContext::Socket), c.code) << c.error;
  // The range also covers zero and numbers that name no error, so the fallback code must have a
  // message text as well.
  for (int error = 0; error < 200; ++error) {
    const DWORD code = ErrorFromErrno(error, ErrnoContext::Socket);
    EXPECT_NE(SystemMessageText(code), nullptr) << "errno " << error << " code " << code;
  }
  // Outside sockets the table is the file system's.
  EXPECT_EQ(ErrorFromErrno(ETIMEDOUT), ERROR_TIMEOUT);
}

// Numeric hosts need no name server, so this works offline. With both socket type and protocol
// given in the hints, one entry is expected for each address; without them a resolver may list the
// same address once per type.
TEST(Sockets, ResolvesLiteralsWithWinsocksFamilies) {
  ADDRINFOA hints{};
  hints.ai_socktype = kSocketTypeStream;
  hints.ai_protocol = kProtocolTCP;
  const struct {
    const char* host;
    int family;
  } cases[] = {{"127.0.0.1", kAddressFamilyIPv4}, {"::1", kAddressFamilyIPv6}};
  for (const auto& c : cases) {
    ADDRINFOA* found = nullptr;
    ASSERT_EQ(win32::getaddrinfo(c.host, "8443", &hints, &found), 0) << c.host;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ai_family, c.family);
    EXPECT_EQ(found->ai_socktype, kSocketTypeStream);
    EXPECT_EQ(found->ai_protocol, kProtocolTCP);
    EXPECT_EQ(found->ai_next, nullptr);
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    EXPECT_EQ(ntohs(address->sin_port), 8443);  // same place in both families
    win32::freeaddrinfo(found);
  }
}

// Winsock's family values differ from the system's: each must reach the
// parser as its own family.
TEST(Sockets, InetPtonReadsNumericAddressesOfTheFamily) {
  unsigned char bytes[16] = {};
  // The win32:: prefix is needed because arpa/inet.h declares a global inet_pton that takes the
  // system's family values.
  ASSERT_EQ(win32::inet_pton(kAddressFamilyIPv6, "::1", bytes), 1);
  const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::string(bytes, bytes + 16), std::string(loopback, loopback + 16));
  ASSERT_EQ(win32::inet_pton(kAddressFamilyIPv4, "127.0.0.2", bytes), 1);
  // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
  EXPECT_EQ(std::string(bytes, bytes + 4), std::string("\x7f\x00\x00\x02", 4));
  const struct {
    int family;
    const char* text;
    // 1 means the text was read, 0 that it is no address of this family. An IPv4 tail is accepted
    // inside an IPv6 address, but a bare IPv4 address is not.
    int result;
  } cases[] = {
      {kAddressFamilyIPv6, "::ffff:1.2.3.4", 1},
      {kAddressFamilyIPv6, "127.0.0.1::", 0},
      {kAddressFamilyIPv6, "127.0.0.1", 0},
      {kAddressFamilyIPv6, "[::1]", 0},
      {kAddressFamilyIPv6, "fe80::1%eth0", 0},  // a zone is no part of the address
      {kAddressFamilyIPv4, "::1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(win32::inet_pton(c.family, c.text, bytes), c.result) << c.text;
  // An unknown family gives -1, apart from the 0 for bad text, and sets the last error.
  EXPECT_EQ(win32::inet_pton(99, "::1", bytes), -1);
  EXPECT_EQ(WSAGetLastError(), 10047u);
}

TEST(Sockets, ResolutionFailuresAreWinsockCodes) {
  ADDRINFOA* found = nullptr;
  ADDRINFOA flagged{};
  // A flag in the hints is refused with 10022 rather than ignored.
  flagged.ai_flags = 1;
  EXPECT_EQ(win32::getaddrinfo("127.0.0.1", "1", &flagged, &found), 10022);
  ADDRINFOA foreign{};
  foreign.ai_family = 99;
  EXPECT_EQ(win32::getaddrinfo("127.0.0.1", "1", &foreign, &found), 10047);
  EXPECT_EQ(WSAGetLastError(), 10047u);
  // The .invalid top-level domain is reserved and never resolves, so the outcome does not depend
  // on who owns a name.
  const int unknown = win32::getaddrinfo("no-such-host.invalid", "1", nullptr, &found);
  // No such host; or, without a resolver to ask, try again.
  EXPECT_TRUE(unknown == 11001 || unknown == 11002) << unknown;
  EXPECT_EQ(WSAGetLastError(), static_cast<DWORD>(unknown));
}

TEST(Sockets, ConnectWithinConnectsOrReportsRefusal) {
  Listener listener;
  const SOCKET client = win32::socket(kAddressFamilyIPv4, kSocketTypeStream, kProtocolTCP);
  ASSERT_NE(client, INVALID_SOCKET);
  // Succeeds although nothing has called accept yet: the connection waits in the listener's queue.
  EXPECT_EQ(ConnectWithin(client, reinterpret_cast<sockaddr*>(&listener.address), sizeof listener.address, 1000), 0);
  // The socket is left blocking and is not inherited.
  EXPECT_EQ(fcntl(client, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(client, F_GETFD) & FD_CLOEXEC, 0);
  // Nothing to read yet, then the peer's bytes.
  EXPECT_EQ(WaitForSocket(client, false, 50), 0);
  const int accepted = accept(listener.socket, nullptr, nullptr);
  ASSERT_EQ(write(accepted, "x", 1), 1);
  EXPECT_EQ(WaitForSocket(client, false, 1000), 1);
  EXPECT_EQ(WaitForSocket(client, true, 0), 1);
  close(accepted);
  EXPECT_EQ(win32::closesocket(client), 0);
  // The descriptor is already closed, so the system reports EBADF, which maps to 10038,
  // WSAENOTSOCK. Open nothing between the two calls, or the number could be reused and the second
  // close would succeed.
  EXPECT_EQ(win32::closesocket(client), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  const sockaddr_in refused = listener.address;
  // With its listener closed the port refuses connections at once, so the test sees a refusal and
  // not the time limit.
  close(listener.socket);
  listener.socket = -1;
  const SOCKET second = win32::socket(kAddressFamilyIPv4, kSocketTypeStream, kProtocolTCP);
  EXPECT_EQ(ConnectWithin(second, reinterpret_cast<const sockaddr*>(&refused), sizeof refused, 1000),
            SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  win32::closesocket(second);
}

TEST(Sockets, ASocketOfAnUnknownFamilyIsRefused) {
  // Failure here is INVALID_SOCKET, the value for functions that return a socket, not
  // SOCKET_ERROR.
  EXPECT_EQ(win32::socket(kAddressFamilyUnspecified, kSocketTypeStream, kProtocolTCP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
}
