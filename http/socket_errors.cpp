/*
 * Turns Winsock failures into exceptions. CheckSocketResult reads the thread's last error and
 * passes it to ThrowSocketError, which picks the class; a code without a class of its own becomes
 * a SocketError that keeps the number.
 */
#include "http/socket_errors.h"

#include "base/errors/windows_error.h"
#include "base/format/format_arguments.h"
#include "win32/sockets.h"

namespace {

CopiedUString<UTF8> SocketErrorMessage(std::int32_t code) {
  return FormatArguments<1>(FormatString("Socket Error: {s}"),
                            WindowsErrorText(static_cast<win32::DWORD>(code)))
      .Expand();
}

}  // namespace

SocketError::SocketError(std::int32_t code) : ExceptionPL(SocketErrorMessage(code).Text()), code_(code) {}

SocketError::SocketError(const SocketError& other) = default;
SocketError& SocketError::operator=(const SocketError& other) = default;
SocketError::~SocketError() = default;

void ThrowSocketError(int code) {
  switch (static_cast<win32::DWORD>(code)) {
    case win32::WSAEADDRINUSE: throw SocketAddrInUse();
    case win32::WSAEINTR:
    case win32::WSAEINPROGRESS: throw SocketBusyError();
    case win32::WSAEMFILE: throw SocketFileLimit();
    default: throw SocketError(code);
  }
}

// Call this straight after the socket call it checks, since another Winsock call in between can
// replace the thread's last error.
void CheckSocketResult(int result) {
  if (result == win32::SOCKET_ERROR) ThrowSocketError(static_cast<int>(win32::WSAGetLastError()));
}
