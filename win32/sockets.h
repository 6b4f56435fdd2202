// Winsock's socket functions over POSIX sockets: name resolution, opening,
// connecting, sending and closing, with Winsock's error codes as the
// calling thread's last error (WSAGetLastError). A connect and a wait on a
// socket take a time limit, which Winsock's blocking calls lack.
#pragma once

#include <cstddef>

#include "win32/error_codes.h"
#include "win32/win32_types.h"

// The system's socket address; only the layer looks inside it.
struct sockaddr;

namespace win32 {

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

// Winsock's values of the address families, socket type and protocol the
// program asks for; the layer maps them to the system's. Named apart from
// the system's macros, whose values differ.
inline constexpr int kAddressFamilyUnspecified = 0;  // AF_UNSPEC
inline constexpr int kAddressFamilyIPv4 = 2;         // AF_INET
inline constexpr int kAddressFamilyIPv6 = 23;        // AF_INET6
inline constexpr int kSocketTypeStream = 1;          // SOCK_STREAM
inline constexpr int kProtocolTCP = 6;               // IPPROTO_TCP

// One entry of a name resolution's answer, as Winsock's ADDRINFOA. Family,
// socket type and protocol hold Winsock's values; a family other than IPv4
// and IPv6 is given as kAddressFamilyUnspecified.
struct ADDRINFOA {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  std::size_t ai_addrlen;
  char* ai_canonname;
  sockaddr* ai_addr;
  ADDRINFOA* ai_next;
};

// The calling thread's last error.
DWORD WSAGetLastError() noexcept;

// Resolves node and service (a decimal port) with the hints' family, socket
// type and protocol (null hints: any); hints' flags must be 0. Returns 0 and
// the answer in *result, to be freed with freeaddrinfo, or the Winsock code,
// which is also the last error: WSAHOST_NOT_FOUND (11001) for a name that
// does not exist, WSATRY_AGAIN (11002) when the resolver cannot tell now.
int getaddrinfo(const char* node, const char* service, const ADDRINFOA* hints,
                ADDRINFOA** result) noexcept;
void freeaddrinfo(ADDRINFOA* list) noexcept;

// Not Winsock: the address of a resolution entry as numeric text, as
// InetNtopA writes it (IPv4 in dotted decimal, IPv6 in its shortest form,
// without brackets, zone or port), NUL-terminated in the buffer. 0, or
// SOCKET_ERROR with the last error set: WSAEAFNOSUPPORT for a family other
// than IPv4 and IPv6, WSAEFAULT when the length or the buffer is too small.
int NumericAddressText(const sockaddr* address, std::size_t length, char* buffer,
                       std::size_t size) noexcept;

// Reads a numeric address text of the family (IPv4 dotted decimal, or an
// IPv6 address as RFC 4291 writes it, without brackets or zone) into
// address, 4 or 16 bytes in network order: 1, or 0 for a text that is no
// such address, or -1 with WSAEAFNOSUPPORT for another family.
int inet_pton(int family, const char* text, void* address) noexcept;

// A new blocking socket (not inherited by child processes), or
// INVALID_SOCKET with the last error set.
SOCKET socket(int family, int type, int protocol) noexcept;

// Closes the socket: 0, or SOCKET_ERROR with the last error set
// (WSAENOTSOCK for a value that is no open socket).
int closesocket(SOCKET socket) noexcept;

// Not Winsock: connect with a time limit. Connects the socket to the
// address and returns 0, or SOCKET_ERROR with the last error set; a
// connection not made within milliseconds fails with WSAETIMEDOUT (10060).
// The socket keeps its blocking mode.
int ConnectWithin(SOCKET socket, const sockaddr* address, std::size_t length,
                  DWORD milliseconds) noexcept;

// ioctlsocket(FIONBIO): makes the socket's calls non-blocking or blocking.
// 0, or SOCKET_ERROR with the last error set.
int SetSocketNonBlocking(SOCKET socket, bool nonBlocking) noexcept;

// Not Winsock: select on one socket. Waits until it can be read (or
// written, forWriting) or has failed or was closed by the peer: 1; when
// milliseconds pass first: 0; a failure: SOCKET_ERROR with the last error.
int WaitForSocket(SOCKET socket, bool forWriting, DWORD milliseconds) noexcept;

// Sends up to length bytes; returns the count sent, or SOCKET_ERROR with
// the Winsock code as the last error. A peer that has gone away is an error
// (WSAECONNRESET or WSAESHUTDOWN), never a signal.
int send(SOCKET socket, const char* data, int length, int flags) noexcept;

// The local port the socket is bound to, or -1 when it has none or is no
// socket.
int SocketLocalPort(SOCKET socket) noexcept;
// The port of the peer the socket is connected to, or -1.
int SocketPeerPort(SOCKET socket) noexcept;

}  // namespace win32
