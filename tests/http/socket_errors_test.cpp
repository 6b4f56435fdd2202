// The socket error classes, the check of a socket call's result, and the
// close and send operations that use it.
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "http/socket_errors.h"
#include "http/socket_operations.h"
#include "win32/last_error.h"

namespace {

// The type name and text of what the action throws; empty when nothing.
std::pair<std::string, std::string> Thrown(const std::function<void()>& action) {
  try {
    action();
  } catch (const DebuggableException& error) {
    return {error.TypeName(), error.what()};
  }
  return {};
}

}  // namespace

TEST(SocketErrors, EachCodeThrowsItsClass) {
  const struct {
    int code;
    const char* type;
    const char* text;
  } cases[] = {
      {10048, "class SocketAddrInUse", "class SocketAddrInUse"},
      {10004, "class SocketBusyError", "class SocketBusyError"},
      {10036, "class SocketBusyError", "class SocketBusyError"},
      {10024, "class SocketFileLimit", "class SocketFileLimit"},
      {10061, "class SocketError",
       "Socket Error: Windows Error 0x274d%: No connection could be made because the target "
       "machine actively refused it."},
      {10060, "class SocketError",
       "Socket Error: Windows Error 0x274c%: A connection attempt failed because the connected "
       "party did not properly respond after a period of time, or established connection failed "
       "because connected host has failed to respond."},
      {11001, "class SocketError", "Socket Error: Windows Error 0x2af9%: No such host is known."},
      // A code without a system text still reads as a socket error.
      {0, "class SocketError", "Socket Error: Windows Error 0x0%: The operation completed successfully."},
      {12345, "class SocketError", "Socket Error: Windows Error 0x3039%: unknown error 0x3039"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Thrown([&] { ThrowSocketError(c.code); }),
              (std::pair<std::string, std::string>{c.type, c.text}))
        << c.code;
  }
  try {
    ThrowSocketError(10048);
  } catch (const NonDumpableException&) {
    SUCCEED();  // the address in use is an expected condition
  }
}

TEST(SocketErrors, ACopyKeepsMessageAndCode) {
  const SocketError original(10054);
  const SocketError copy(original);
  EXPECT_EQ(copy.Code(), 10054);
  EXPECT_STREQ(copy.what(), original.what());
  EXPECT_EQ(std::string(copy.Message().begin(), copy.Message().end()), original.what());
}

TEST(SocketErrors, OnlyMinusOneIsAFailure) {
  win32::SetLastError(10024);
  for (int result : {0, 1, 17, -2}) EXPECT_NO_THROW(CheckSocketResult(result)) << result;
  EXPECT_THROW(CheckSocketResult(-1), SocketFileLimit);
}

TEST(SocketOperations, CloseReportsASocketThatIsNotOpen) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_NO_THROW(CloseSocket(pair[0]));
  EXPECT_NO_THROW(CloseSocketIfValid(pair[1]));
  try {
    CloseSocket(pair[0]);
    FAIL() << "a closed socket closed again";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.Code(), 10038);
  }
  // The invalid value makes no call, so the last error stays as it was.
  win32::SetLastError(4242);
  EXPECT_NO_THROW(CloseSocketIfValid(-1));
  EXPECT_EQ(win32::GetLastError(), 4242u);
}

TEST(SocketOperations, SendMovesTheRangeAndReportsAGonePeer) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
  ConstByteCursor range{bytes, bytes + sizeof bytes};
  EXPECT_EQ(SendOnSocket(pair[0], range, 0), 5u);
  EXPECT_EQ(range.position, bytes + 5);
  std::uint8_t received[8] = {};
  EXPECT_EQ(read(pair[1], received, sizeof received), 5);
  EXPECT_EQ(received[4], 5);
  close(pair[1]);
  ConstByteCursor again{bytes, bytes + sizeof bytes};
  try {
    SendOnSocket(pair[0], again, 0);
    FAIL() << "a send to a closed peer passed";
  } catch (const SocketError& error) {
    EXPECT_EQ(error.Code(), 10058);  // no signal: an error of its own
  }
  EXPECT_EQ(again.position, bytes);
  close(pair[0]);
}
