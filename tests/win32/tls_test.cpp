/*
 * Checks thread-local storage slots: values are separate per thread, a new slot reads null, and
 * bad indexes are refused. Since null is also a valid value, the tests tell it from failure by the
 * last error.
 */
#include <thread>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"
#include "win32/tls.h"

using namespace win32;

TEST(Tls, ValuesArePerThreadAndStartNull) {
  const DWORD index = TlsAlloc();
  ASSERT_NE(index, TLS_OUT_OF_INDEXES);
  int mine = 1;
  int theirs = 2;
  ASSERT_TRUE(TlsSetValue(index, &mine));
  // Starts non-null, so the null expected below must come from the other thread's read.
  void* seenFirst = &theirs;
  void* seenAfter = nullptr;
  std::thread([&] {
    seenFirst = TlsGetValue(index);
    TlsSetValue(index, &theirs);
    seenAfter = TlsGetValue(index);
  }).join();
  EXPECT_EQ(seenFirst, nullptr);
  EXPECT_EQ(seenAfter, &theirs);
  EXPECT_EQ(TlsGetValue(index), &mine);
  EXPECT_TRUE(TlsFree(index));
}

TEST(Tls, GetValueClearsTheLastErrorSoNullCanBeToldFromFailure) {
  const DWORD index = TlsAlloc();
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(TlsGetValue(index), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  TlsFree(index);
  // Three kinds of bad index: one just freed, one never allocated here, and the value TlsAlloc
  // returns on failure.
  for (DWORD bad : {index, DWORD{5000}, TLS_OUT_OF_INDEXES}) {
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(bad), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(TlsSetValue(bad, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(TlsFree(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(Tls, AReallocatedSlotStartsNull) {
  int value = 7;
  const DWORD first = TlsAlloc();
  // Leaves a value behind on purpose, so a stale one would show after reallocation.
  TlsSetValue(first, &value);
  TlsFree(first);
  const DWORD second = TlsAlloc();
  EXPECT_EQ(second, first);  // the lowest free slot is handed out again
  EXPECT_EQ(TlsGetValue(second), nullptr);
  TlsFree(second);
}
