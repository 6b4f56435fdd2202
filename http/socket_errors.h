// The exceptions the program's socket code raises, and the two operations
// that turn a Winsock failure into one of them.
#pragma once

#include <cstdint>

#include "base/errors/exception_pl.h"
#include "base/strings/debuggable_exception.h"

// A socket call failed: "Socket Error: " followed by WindowsErrorText of the
// Winsock code, which Code gives.
class SocketError : public ExceptionPL {
 public:
  explicit SocketError(std::int32_t code);
  SocketError(const SocketError& other);
  SocketError& operator=(const SocketError& other);
  ~SocketError() override;

  std::int32_t Code() const noexcept { return code_; }
  OXL_EXCEPTION_TYPE_NAME("SocketError")

 private:
  std::int32_t code_;
};

// An interrupted call (10004) or one with another in progress (10036).
class SocketBusyError : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("SocketBusyError")
};

// Too many open sockets (10024).
class SocketFileLimit : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("SocketFileLimit")
};

// The address is in use (10048): an expected condition, not a fault.
class SocketAddrInUse : public NonDumpableDebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("SocketAddrInUse")
};

// Throws the class of the Winsock code: SocketAddrInUse for 10048,
// SocketBusyError for 10004 and 10036, SocketFileLimit for 10024,
// SocketError(code) for any other.
[[noreturn]] void ThrowSocketError(int code);

// A result of -1 (SOCKET_ERROR) throws as ThrowSocketError with the
// calling thread's Winsock error; any other result returns.
void CheckSocketResult(int result);
