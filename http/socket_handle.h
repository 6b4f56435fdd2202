// SocketHandle: owns one socket and closes it when destroyed, unless it
// holds the invalid socket value. Moving hands the socket over.
#pragma once

#include "win32/sockets.h"

class SocketHandle {
 public:
  SocketHandle() noexcept = default;
  explicit SocketHandle(win32::SOCKET socket) noexcept : socket_(socket) {}
  SocketHandle(SocketHandle&& other) noexcept : socket_(other.Release()) {}
  SocketHandle& operator=(SocketHandle&& other) noexcept;
  SocketHandle(const SocketHandle&) = delete;
  SocketHandle& operator=(const SocketHandle&) = delete;
  // A failure to close is not reported.
  ~SocketHandle();

  win32::SOCKET Get() const noexcept { return socket_; }
  bool IsValid() const noexcept { return socket_ != win32::INVALID_SOCKET; }
  // Hands the socket to the caller and holds the invalid value.
  win32::SOCKET Release() noexcept;

 private:
  win32::SOCKET socket_ = win32::INVALID_SOCKET;
};
