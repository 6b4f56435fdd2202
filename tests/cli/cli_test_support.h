// Test support for the program's pieces: a private environment (data
// directory, registry, no OXL_ variables, quiet mode off) and standard
// streams redirected to files while a piece runs.
#pragma once

#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cli/console_charset.h"
#include "cli/quiet_mode.h"
#include "base/strings/copied_ustring.h"
#include "win32/file_handle.h"
#include "win32/kernel_object.h"
#include "tests/win32/registry_test_support.h"

inline std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

inline CopiedUString<UTF8> U8(const std::string& text) {
  return CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(text)));
}

// One standard stream (0, 1 or 2) on a file for the object's life: input
// starts with the given text, output is read with Text(). The layer's
// handle of the stream is closed both ways, so that the next GetStdHandle
// names what the descriptor names then.
class RedirectedStream {
 public:
  RedirectedStream(const TempDirectory& directory, int fd, const std::string& input = "")
      : fd_(fd), path_(directory.Path("stream" + std::to_string(fd))) {
    WriteText(path_, input);
    saved_ = ::dup(fd);
    const int file = ::open(path_.c_str(), fd == 0 ? O_RDONLY : O_WRONLY | O_TRUNC);
    ::dup2(file, fd);
    ::close(file);
    Refresh();
  }
  ~RedirectedStream() {
    ::dup2(saved_, fd_);
    ::close(saved_);
    Refresh();
  }
  RedirectedStream(const RedirectedStream&) = delete;
  RedirectedStream& operator=(const RedirectedStream&) = delete;

  std::string Text() const { return ReadText(path_); }

 private:
  void Refresh() const {
    const win32::DWORD which = fd_ == 0   ? win32::STD_INPUT_HANDLE
                               : fd_ == 1 ? win32::STD_OUTPUT_HANDLE
                                          : win32::STD_ERROR_HANDLE;
    win32::CloseHandle(win32::GetStdHandle(which));
  }

  int fd_;
  std::string path_;
  int saved_;
};

// The console's character set is the named one for the object's life, then
// UTF-8 again, as a run starts.
class ScopedConsoleCharset {
 public:
  explicit ScopedConsoleCharset(const char* name) { UseConsoleCharset(name); }
  ~ScopedConsoleCharset() { UseConsoleCharset("UTF-8"); }
  ScopedConsoleCharset(const ScopedConsoleCharset&) = delete;
  ScopedConsoleCharset& operator=(const ScopedConsoleCharset&) = delete;
};

// A run of the program's pieces in a world of their own.
class CLITest : public ::testing::Test {
 protected:
  CLITest()
      : dataDirectory_("OXL_DATADIR", registry_.Directory().Path().c_str()),
        server_("OXL_SERVER", nullptr),
        user_("OXL_USER", nullptr),
        password_("OXL_PASSWORD", nullptr),
        token_("OXL_TOKEN", nullptr) {
    SetQuietMode(false);
  }
  ~CLITest() override { SetQuietMode(false); }

  const TempDirectory& Directory() const { return registry_.Directory(); }
  const PrivateRegistry& Registry() const { return registry_; }

 private:
  PrivateRegistry registry_;
  ScopedEnvironment dataDirectory_;
  ScopedEnvironment server_;
  ScopedEnvironment user_;
  ScopedEnvironment password_;
  ScopedEnvironment token_;
};
