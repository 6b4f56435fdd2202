#include "win32/registry_read_batch.h"

#include <cerrno>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/registry_test_support.h"
#include "tests/win32/registry_test_values.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/registry.h"
#include "win32/registry_write_batch.h"

using namespace win32;

namespace {

// The status of opening the key for reading (the handle is closed again).
LSTATUS OpenStatus(HKEY root, const char16_t* path) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) RegCloseKey(key);
  return status;
}

// Another process sets the value through its own registry calls.
void SetTextInAnotherProcess(HKEY key, const char16_t* name, const char16_t* text) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(SetText(key, name, text) == ERROR_SUCCESS ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

TEST(RegistryReadBatch, LooksAtEachHiveFileOnce) {
  PrivateRegistry registry;  // a machine hive file, and none for the user
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Agent");
  ASSERT_EQ(SetText(key, u"v", u"one"), ERROR_SUCCESS);
  {
    const RegistryReadBatch batch;
    EXPECT_EQ(QueryText(key, u"v"), u"one");
    EXPECT_EQ(OpenStatus(HKEY_CURRENT_USER, u"Software"), ERROR_FILE_NOT_FOUND);
    // From here on the next look at a hive file fails; the batch's calls
    // make none.
    InjectFault(FaultPoint::HiveLookup, EIO);
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(QueryText(key, u"v"), u"one");
      EXPECT_EQ(OpenStatus(HKEY_LOCAL_MACHINE, u"Agent"), ERROR_SUCCESS);
      EXPECT_EQ(OpenStatus(HKEY_LOCAL_MACHINE, u"Agent\\Missing"), ERROR_FILE_NOT_FOUND);
      EXPECT_EQ(OpenStatus(HKEY_CURRENT_USER, u"Software"), ERROR_FILE_NOT_FOUND);
    }
    {
      const RegistryReadBatch inner;  // joins the outer batch
      EXPECT_EQ(QueryText(key, u"v"), u"one");
    }
    EXPECT_EQ(QueryText(key, u"v"), u"one");
  }
  // Without a batch each call looks at the file: the first meets the fault.
  EXPECT_EQ(QueryText(key, u"v"), u"<none>");
  EXPECT_EQ(QueryText(key, u"v"), u"one");
  ClearFaults();
  RegCloseKey(key);
}

TEST(RegistryReadBatch, SeesChangesOfThisProcessAtOnceAndOfOthersAfterItEnds) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Agent");
  ASSERT_EQ(SetText(key, u"v", u"one"), ERROR_SUCCESS);
  HKEY other = Create(HKEY_LOCAL_MACHINE, u"Agent");
  {
    const RegistryReadBatch batch;
    EXPECT_EQ(QueryText(key, u"v"), u"one");
    SetTextInAnotherProcess(key, u"v", u"two");
    EXPECT_EQ(QueryText(key, u"v"), u"one");  // the view of the batch

    // A change of this thread through another handle is read back at once,
    // with the file as that change found it.
    ASSERT_EQ(SetText(other, u"w", u"mine"), ERROR_SUCCESS);
    EXPECT_EQ(QueryText(key, u"w"), u"mine");
    EXPECT_EQ(QueryText(key, u"v"), u"two");

    // So is one of another thread.
    SetTextInAnotherProcess(key, u"v", u"three");
    std::thread([&] { EXPECT_EQ(SetText(other, u"x", u"thread"), ERROR_SUCCESS); }).join();
    EXPECT_EQ(QueryText(key, u"x"), u"thread");
    EXPECT_EQ(QueryText(key, u"v"), u"three");

    // And one held in this thread's write batch, before the batch writes it.
    {
      RegistryWriteBatch write;
      ASSERT_EQ(SetText(other, u"y", u"held"), ERROR_SUCCESS);
      EXPECT_EQ(QueryText(key, u"y"), u"held");
    }
    EXPECT_EQ(QueryText(key, u"y"), u"held");
    SetTextInAnotherProcess(key, u"v", u"four");
    EXPECT_EQ(QueryText(key, u"v"), u"three");
  }
  EXPECT_EQ(QueryText(key, u"v"), u"four");
  RegCloseKey(other);
  RegCloseKey(key);
}
