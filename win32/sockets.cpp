/*
 * Offers Winsock-style calls on top of the system's sockets. Family and type numbers are
 * translated on the way in, and again on the way out for resolved addresses, while failures mostly
 * become Winsock codes in the last error. Address lists are copied into nodes of the layer's own,
 * so they must be released with this namespace's freeaddrinfo and not the system's. Timed calls
 * turn their milliseconds into one deadline on the steady clock and wait through PollUntil, so
 * interruptions do not lengthen the wait.
 */
#include "win32/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>

#include "win32/errno_map.h"
#include "win32/last_error.h"

namespace win32 {

namespace {

using Clock = std::chrono::steady_clock;

// SOCKET_ERROR with errno's Winsock code as the last error.
int FailFromErrno(int error) noexcept {
  SetLastErrorFromErrno(error, ErrnoContext::Socket);
  return SOCKET_ERROR;
}

// Gives -1 for an unknown family, which callers must refuse before the system sees it. AF_UNSPEC
// is a valid result that suits a lookup but not a new socket.
int SystemFamily(int family) noexcept {
  switch (family) {
    case kAddressFamilyUnspecified: return AF_UNSPEC;
    case kAddressFamilyIPv4: return AF_INET;
    case kAddressFamilyIPv6: return AF_INET6;
    default: return -1;
  }
}

int WinsockFamily(int family) noexcept {
  switch (family) {
    case AF_INET: return kAddressFamilyIPv4;
    case AF_INET6: return kAddressFamilyIPv6;
    default: return kAddressFamilyUnspecified;
  }
}

// The socket types and protocols the layer knows have the same values in
// Winsock and here except the stream type; others pass unchanged.
int SystemSocketType(int type) noexcept { return type == kSocketTypeStream ? SOCK_STREAM : type; }
int WinsockSocketType(int type) noexcept { return type == SOCK_STREAM ? kSocketTypeStream : type; }
// Protocol numbers pass through untranslated in both directions, which for TCP relies on this
// equality.
static_assert(kProtocolTCP == IPPROTO_TCP);

// The Winsock code of a getaddrinfo result.
DWORD ResolutionError(int result, int error) noexcept {
  switch (result) {
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_NODATA:
    case EAI_ADDRFAMILY: return WSANO_DATA;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    case EAI_BADFLAGS: return WSAEINVAL;
    // Only this result leaves its cause in errno, which is why the caller passes the saved value
    // along.
    case EAI_SYSTEM: return ErrorFromErrno(error, ErrnoContext::Socket);
    default: return WSANO_RECOVERY;
  }
}

// One entry of the layer's answer with room for its address; the entry is
// the first member, so freeaddrinfo finds the node from it.
struct AddressNode {
  ADDRINFOA info;
  sockaddr_storage address;
};
// Standard layout gives the node and its first member the same address, which the cast in
// freeaddrinfo depends on.
static_assert(std::is_standard_layout_v<AddressNode>);

// The answer in the layer's form, or null when memory runs out.
ADDRINFOA* CopyAnswer(const addrinfo* answer) noexcept {
  ADDRINFOA* head = nullptr;
  // Points at the link to fill next, first the head and then the last node's ai_next, so the first
  // entry needs no special case and the order is kept.
  ADDRINFOA** tail = &head;
  for (const addrinfo* entry = answer; entry != nullptr; entry = entry->ai_next) {
    // A longer address would overrun the node's storage in the memcpy below.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    // The braces zero the node, so ai_next is null and the list built so far is properly ended at
    // every step.
    auto* node = new (std::nothrow) AddressNode{};
    if (node == nullptr) {
      freeaddrinfo(head);
      return nullptr;
    }
    std::memcpy(&node->address, entry->ai_addr, entry->ai_addrlen);
    node->info.ai_family = WinsockFamily(entry->ai_family);
    node->info.ai_socktype = WinsockSocketType(entry->ai_socktype);
    node->info.ai_protocol = entry->ai_protocol;
    node->info.ai_addrlen = entry->ai_addrlen;
    node->info.ai_addr = reinterpret_cast<sockaddr*>(&node->address);
    *tail = &node->info;
    tail = &node->info.ai_next;
  }
  return head;
}

// Milliseconds from now until the deadline, never below 0.
int MillisecondsLeft(Clock::time_point deadline) noexcept {
  // Rounds up, so that 0.4 ms left becomes 1 and not 0, which would end the wait before the
  // deadline.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Longer waits are cut to INT_MAX milliseconds, about 24.8 days, and that includes 0xFFFFFFFF.
Clock::time_point DeadlineIn(DWORD milliseconds) noexcept {
  return Clock::now() + std::chrono::milliseconds(std::min<DWORD>(milliseconds, INT_MAX));
}

// poll on one socket until it is ready for the events or the deadline has
// passed: 1, 0, or -1 with errno set. An interrupted wait goes on.
int PollUntil(int socket, short events, Clock::time_point deadline) noexcept {
  for (;;) {
    pollfd entry{socket, events, 0};
    // The time left is computed anew on each round, so repeated signals cannot stretch the wait.
    // Once the deadline has passed the timeout is 0, and poll still looks at the socket once.
    const int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready >= 0) return ready;
    if (errno != EINTR) return -1;
  }
}

// The errno of a connect in progress once it has ended, ETIMEDOUT when it
// has not by the deadline.
int AwaitConnection(int socket, Clock::time_point deadline) noexcept {
  const int ready = PollUntil(socket, POLLOUT, deadline);
  if (ready < 0) return errno;
  if (ready == 0) return ETIMEDOUT;
  // A failed connect makes the socket writable as well, so being ready does not mean connected.
  // SO_ERROR holds the outcome, 0 for success.
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

int PortOf(const sockaddr_storage& address) {
  // Ports are stored in network byte order: the bytes 0x1F 0x90 are port 8080.
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return -1;
}

}  // namespace

DWORD WSAGetLastError() noexcept { return GetLastError(); }

int getaddrinfo(const char* node, const char* service, const ADDRINFOA* hints,
                ADDRINFOA** result) noexcept {
  // Without hints the zeroed structure asks for any family, type and protocol.
  addrinfo systemHints{};
  if (hints != nullptr) {
    systemHints.ai_family = SystemFamily(hints->ai_family);
    systemHints.ai_socktype = SystemSocketType(hints->ai_socktype);
    systemHints.ai_protocol = hints->ai_protocol;
    DWORD refused = 0;
    if (systemHints.ai_family < 0) refused = WSAEAFNOSUPPORT;
    // Flags are not translated, so any flag is refused. This test comes second, so its code wins
    // when the family is unknown too.
    if (hints->ai_flags != 0) refused = WSAEINVAL;
    if (refused != 0) {
      SetLastError(refused);
      return static_cast<int>(refused);
    }
  }
  addrinfo* answer = nullptr;
  const int status = ::getaddrinfo(node, service, &systemHints, &answer);
  // Saved at once, before later calls can change errno.
  const int error = errno;
  DWORD code = 0;
  if (status != 0) {
    // On this path *result is not written, so the caller must not read or free it after a failed
    // lookup.
    code = ResolutionError(status, error);
  } else {
    *result = CopyAnswer(answer);
    ::freeaddrinfo(answer);
    if (*result == nullptr) code = ERROR_NOT_ENOUGH_MEMORY;
  }
  SetLastError(code);
  return static_cast<int>(code);
}

void freeaddrinfo(ADDRINFOA* list) noexcept {
  while (list != nullptr) {
    // Read before the delete, since the link lies inside the node being freed.
    ADDRINFOA* next = list->ai_next;
    delete reinterpret_cast<AddressNode*>(list);
    list = next;
  }
}

int inet_pton(int family, const char* text, void* address) noexcept {
  const int systemFamily = SystemFamily(family);
  if (systemFamily != AF_INET && systemFamily != AF_INET6) {
    SetLastError(WSAEAFNOSUPPORT);
    return -1;
  }
  // Returns 1 for a parsed address and 0 for text that is not one; the 0 leaves the last error
  // unchanged.
  return ::inet_pton(systemFamily, text, address);
}

SOCKET socket(int family, int type, int protocol) noexcept {
  const int systemFamily = SystemFamily(family);
  // Refuses both the unknown family (-1) and the unspecified one (0), as a socket needs a definite
  // family.
  if (systemFamily <= AF_UNSPEC) {
    SetLastError(WSAEAFNOSUPPORT);
    return INVALID_SOCKET;
  }
  // SOCK_CLOEXEC takes effect with the creation itself, leaving no moment in which another
  // thread's fork and exec could inherit the descriptor.
  const int descriptor = ::socket(systemFamily, SystemSocketType(type) | SOCK_CLOEXEC, protocol);
  if (descriptor < 0) FailFromErrno(errno);
  return descriptor < 0 ? INVALID_SOCKET : descriptor;
}

int NumericAddressText(const sockaddr* address, std::size_t length, char* buffer,
                       std::size_t size) noexcept {
  const void* bytes = nullptr;
  int family = AF_UNSPEC;
  // The length is compared before the cast, so a truncated address is never read as a full one.
  if (address != nullptr && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    family = AF_INET;
    bytes = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
  } else if (address != nullptr && address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    family = AF_INET6;
    bytes = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
  } else {
    // A null address or a foreign family is unsupported; a known family that gets here was too
    // short for its structure.
    SetLastError(address == nullptr || (address->sa_family != AF_INET && address->sa_family != AF_INET6)
                     ? WSAEAFNOSUPPORT
                     : WSAEFAULT);
    return SOCKET_ERROR;
  }
  // The size is bounded before it is narrowed to socklen_t. inet_ntop fails when the text and its
  // NUL do not fit; 16 bytes hold any IPv4 address.
  if (buffer == nullptr || size > INT_MAX ||
      ::inet_ntop(family, bytes, buffer, static_cast<socklen_t>(size)) == nullptr) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  return 0;
}

int closesocket(SOCKET socket) noexcept {
  // After an interrupted close the descriptor is gone all the same.
  if (::close(socket) != 0 && errno != EINTR) return FailFromErrno(errno);
  return 0;
}

// Connects in non-blocking mode so that the wait can be limited, then puts the caller's mode back.
// On a timeout the last error comes from ETIMEDOUT and the socket stays open, so closing it is
// left to the caller.
int ConnectWithin(SOCKET socket, const sockaddr* address, std::size_t length,
                  DWORD milliseconds) noexcept {
  const Clock::time_point deadline = DeadlineIn(milliseconds);
  const int flags = ::fcntl(socket, F_GETFL);
  if (flags < 0) return FailFromErrno(errno);
  if ((flags & O_NONBLOCK) == 0 && ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) {
    return FailFromErrno(errno);
  }
  int error = 0;
  if (::connect(socket, address, static_cast<socklen_t>(length)) != 0) {
    error = errno;
    // An interrupted connect goes on in the background, as one in progress.
    if (error == EINPROGRESS || error == EINTR) error = AwaitConnection(socket, deadline);
  }
  // Restored on success and failure alike. The outcome is already in a local, so this call cannot
  // disturb it through errno.
  if ((flags & O_NONBLOCK) == 0) ::fcntl(socket, F_SETFL, flags);
  if (error != 0) return FailFromErrno(error);
  SetLastError(0);
  return 0;
}

int SetSocketNonBlocking(SOCKET socket, bool nonBlocking) noexcept {
  const int flags = ::fcntl(socket, F_GETFL);
  if (flags < 0) return FailFromErrno(errno);
  const int wanted = nonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK;
  // The second call is skipped when the socket is already in the wanted mode.
  if (wanted != flags && ::fcntl(socket, F_SETFL, wanted) != 0) return FailFromErrno(errno);
  return 0;
}

// Returns 1 when ready, 0 when the time runs out and SOCKET_ERROR on failure. poll reports errors
// and hang-ups unasked, so 1 may also mean that the next transfer will fail.
int WaitForSocket(SOCKET socket, bool forWriting, DWORD milliseconds) noexcept {
  const int ready = PollUntil(socket, forWriting ? POLLOUT : POLLIN, DeadlineIn(milliseconds));
  return ready < 0 ? FailFromErrno(errno) : ready;
}

int send(SOCKET socket, const char* data, int length, int flags) noexcept {
  // A negative length would turn into a huge size in the cast below.
  if (length < 0) {
    SetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  // MSG_NOSIGNAL makes writing to a closed connection fail with EPIPE instead of raising SIGPIPE,
  // which by default ends the process. Fewer bytes than asked may be sent, so callers must go on
  // from the count returned.
  const ssize_t sent = ::send(socket, data, static_cast<std::size_t>(length), flags | MSG_NOSIGNAL);
  if (sent < 0) return FailFromErrno(errno);
  return static_cast<int>(sent);
}

// Gives -1 for an invalid socket or a family without ports, and leaves the last error alone. An IP
// socket not yet bound gives 0.
int SocketLocalPort(SOCKET socket) noexcept {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return PortOf(address);
}

int SocketPeerPort(SOCKET socket) noexcept {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // Fails for a socket without a peer too, so -1 also covers one that is not connected.
  if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  return PortOf(address);
}

}  // namespace win32
