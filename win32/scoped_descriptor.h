// A file descriptor closed when it goes out of scope. Not a Win32 type.
#pragma once

namespace win32 {

class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int fd = -1) noexcept : fd_(fd) {}
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  ~ScopedDescriptor() { Reset(); }

  int Get() const noexcept { return fd_; }
  // Closes the descriptor held, if any, and holds `fd` instead.
  void Reset(int fd = -1) noexcept;
  // Gives up the descriptor without closing it.
  int Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace win32
