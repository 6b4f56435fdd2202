/*
 * The tests drive the registry calls against hive files on disk and check the returned status, the
 * values read back, and often the text or mode of the file itself. A PrivateRegistry gives a test
 * its own machine and user hives; a key is then made with Create, changed with SetText or SetDword
 * and read back with QueryText or QueryDword. Other writers are played by forked children, by
 * threads or by rewriting the hive file directly. Faults are injected just before the call that is
 * to meet them and cleared right after it, so that later checks run without them. Later tests turn
 * to the lock file beside a hive: who takes it, when it is let go, and what may stand in its
 * place.
 */
#include "win32/registry.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/registry_test_support.h"
#include "tests/win32/registry_test_values.h"
#include "tests/win32/temp_directory.h"
#include "win32/data_protection.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/last_error.h"
#include "win32/local_memory.h"
#include "win32/registry_read_batch.h"
#include "win32/registry_hive_file.h"
#include "win32/registry_write_batch.h"

using namespace win32;

namespace {

// The names of the subkeys, in enumeration order.
std::vector<std::u16string> SubkeyNames(HKEY key) {
  std::vector<std::u16string> names;
  // The loop has no bound of its own and ends at ERROR_NO_MORE_ITEMS. Another failure is recorded
  // and also ends it, for a failure that does not depend on the index, such as a deleted key,
  // would otherwise repeat without end.
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    // The length is room on the way in, NUL included, and the name's length without the NUL on the
    // way out. It must be set again for each index: after a name "A" it would be 1, too little for
    // any further name.
    DWORD length = 256;
    const LSTATUS status =
        RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(status, ERROR_SUCCESS);
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

// Works as SubkeyNames does, but over the values, with no type or data asked for. A value name may
// be longer than a key name; one of 256 units or more would not fit here and would show up as a
// failed expectation and a list cut short.
std::vector<std::u16string> ValueNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    const LSTATUS status =
        RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    EXPECT_EQ(status, ERROR_SUCCESS);
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

}  // namespace

// Writes under one spelling and reads under others: lookups go by the folded name, while
// enumeration gives back the spelling the name was first made with.
TEST(Registry, NamesAreCaseInsensitiveAndKeepTheirCase) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\MyApp");
  ASSERT_EQ(SetText(key, u"Name", u"first"), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, u"NAME", u"second"), ERROR_SUCCESS);  // the same value

  HKEY again = nullptr;
  // A backslash at the end of the path is accepted, unlike one at the start, which
  // ReportsEachFailureWithItsCode expects to be refused with ERROR_BAD_PATHNAME.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\myapp\\", 0, KEY_READ, &again),
            ERROR_SUCCESS);
  WCHAR text[16] = {};
  // The size of value data counts bytes, not units: 32 here, of which "second" with its NUL takes
  // 14.
  DWORD size = sizeof text;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExW(again, u"nAmE", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"second");
  EXPECT_EQ(type, REG_SZ);
  // The second SetText replaced the data but not the spelling, so there is one value and it is
  // still called "Name".
  EXPECT_EQ(ValueNames(again), std::vector<std::u16string>{u"Name"});

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"software", 0, KEY_READ, &software), ERROR_SUCCESS);
  EXPECT_EQ(SubkeyNames(software), std::vector<std::u16string>{u"MyApp"});
  // Creating it in other letters opens the key that is there.
  DWORD disposition = 0;
  HKEY other = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\MYAPP", 0, nullptr, 0, KEY_READ,
                            nullptr, &other, &disposition),
            ERROR_SUCCESS);
  // The disposition is what tells an opened key from a new one; the status is ERROR_SUCCESS in
  // both cases.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(SubkeyNames(software), std::vector<std::u16string>{u"MyApp"});
  for (HKEY open : {key, again, software, other}) EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
}

// The same names serve as subkeys and as values, so both enumerations are held to one order. They
// are added unsorted, so that an enumeration in order of creation would not pass.
TEST(Registry, EnumeratesInCaseFoldedOrder) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_CURRENT_USER, u"Order");
  for (const char16_t* name : {u"b", u"Z", u"_x", u"a1", u"C", u"ä", u"A"}) {
    RegCloseKey(Create(key, name));
    ASSERT_EQ(SetDword(key, name, 1), ERROR_SUCCESS);
  }
  // Upper-cased, '_' (0x5F) sorts after the letters and 'Ä' (0xC4) after it.
  const std::vector<std::u16string> expected = {u"A", u"a1", u"b", u"C", u"Z", u"_x", u"ä"};
  // Folded, "A" is a prefix of "A1" and comes first, and "b" falls between "A1" and "C". By the
  // unfolded units "C", "Z" and "_x" would all come before "a1".
  EXPECT_EQ(SubkeyNames(key), expected);
  EXPECT_EQ(ValueNames(key), expected);
  RegCloseKey(key);
}

TEST(Registry, BufferSizesFollowTheWin32Rules) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_CURRENT_USER, u"Sizes");
  ASSERT_EQ(SetText(key, u"Text", u"hello"), ERROR_SUCCESS);  // 12 bytes with the NUL
  RegCloseKey(Create(key, u"Subkey"));

  struct Case {
    const char* what;
    bool withBuffer;
    DWORD size;
    LSTATUS status;
    // The full size is reported even when nothing is copied, so a caller can make a buffer of 12
    // bytes and call again.
    DWORD sizeAfter;
    bool copied;
  };
  const Case cases[] = {
      {"no buffer: the size", false, 0, ERROR_SUCCESS, 12, false},
      {"too small by one", true, 11, ERROR_MORE_DATA, 12, false},
      {"no room at all", true, 0, ERROR_MORE_DATA, 12, false},
      {"exactly right", true, 12, ERROR_SUCCESS, 12, true},
      {"larger", true, 100, ERROR_SUCCESS, 12, true},
  };
  for (const Case& c : cases) {
    BYTE buffer[100];
    // The filler shows whether the call wrote into the buffer: the first byte becomes 'h', the low
    // byte of the first unit of "hello", or stays 0xEE.
    std::fill(std::begin(buffer), std::end(buffer), BYTE{0xEE});
    DWORD size = c.size;
    DWORD type = 0;
    EXPECT_EQ(
        RegQueryValueExW(key, u"Text", nullptr, &type, c.withBuffer ? buffer : nullptr, &size),
        c.status)
        << c.what;
    EXPECT_EQ(size, c.sizeAfter) << c.what;
    // The type is given in every row, also where the data does not fit.
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << c.what;
    EXPECT_EQ(buffer[0], c.copied ? BYTE{'h'} : BYTE{0xEE}) << c.what;

    // The same rules for the data of an enumerated value.
    WCHAR name[8];
    DWORD nameLength = 8;
    // The query above left 12 in size. Without this line the rows with 11 and 0 would be run as if
    // the buffer were just large enough.
    size = c.size;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &type,
                            c.withBuffer ? buffer : nullptr, &size),
              c.status)
        << c.what;
    EXPECT_EQ(size, c.sizeAfter) << c.what;
  }

  // Names need room for their NUL; a name that does not fit leaves the length.
  WCHAR name[8];
  // "Subkey" needs 7 units and "Text" needs 5, each with its NUL. Room for 4 is too little for
  // both; room for 6 holds "Text" but not "Subkey", which would fit only if the NUL were not
  // counted.
  for (const DWORD room : {DWORD{4}, DWORD{6}}) {
    DWORD length = room;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(length, room);
    length = room;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              room == 4 ? ERROR_MORE_DATA : ERROR_SUCCESS);
  }
  // Seven is the least room that holds "Subkey" and its NUL; the length that comes back is 6, as
  // the NUL is not counted on the way out.
  DWORD length = 7;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(std::u16string(name), u"Subkey");
  length = 8;
  // The key has one subkey and one value, both at index 0, so index 1 is already past the end.
  EXPECT_EQ(RegEnumKeyExW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  length = 8;
  EXPECT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);

  DWORD subkeys = 0, longestSubkey = 0, values = 0, longestName = 0, longestData = 0;
  // The longest names are counted in units without the NUL, 6 for "Subkey" and 4 for "Text". The
  // longest data is counted in bytes with it: (5 + 1) * 2 = 12 for "hello".
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr,
                             &values, &longestName, &longestData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 1u);
  EXPECT_EQ(longestSubkey, 6u);
  EXPECT_EQ(values, 1u);
  EXPECT_EQ(longestName, 4u);
  EXPECT_EQ(longestData, 12u);
  RegCloseKey(key);
}

TEST(Registry, ReportsEachFailureWithItsCode) {
  PrivateRegistry registry;
  HKEY writable = Create(HKEY_LOCAL_MACHINE, u"Software\\Codes");
  ASSERT_EQ(SetDword(writable, u"Present", 7), ERROR_SUCCESS);
  // Rights belong to the handle and not to the key: three handles on one key, with all rights,
  // reading alone and setting alone, let the table provoke ERROR_ACCESS_DENIED from either side.
  HKEY readOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Codes", 0, KEY_READ, &readOnly),
            ERROR_SUCCESS);
  HKEY setOnly = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Codes", 0, KEY_SET_VALUE, &setOnly),
            ERROR_SUCCESS);
  // A handle that was real and is closed at once, for the rows on closed handles; the made-up
  // handle in the table is one that was not handed out here.
  HKEY closed = Create(HKEY_LOCAL_MACHINE, u"Software\\Codes");
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  // The failing opens and creates in the table share this result. It starts as null and is checked
  // after the loop, so a call that fails and yet hands out a handle is noticed.
  HKEY opened = nullptr;
  DWORD size = 0;
  WCHAR name[32];
  DWORD length = 32;

  struct Case {
    const char* what;
    LSTATUS status;
    LSTATUS expected;
  };
  // The calls run here, from the first row to the last, while the table is being filled; the loop
  // below only compares. The rows share one hive, so a call that wrongly succeeded could change
  // what later rows meet. The last row relies on the key Codes below Software, which makes the
  // deletion a refused one.
  const Case cases[] = {
      {"missing key", RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Nothing", 0, KEY_READ, &opened),
       ERROR_FILE_NOT_FOUND},
      {"missing value", RegQueryValueExW(writable, u"Absent", nullptr, nullptr, nullptr, &size),
       ERROR_FILE_NOT_FOUND},
      {"deleting a missing value", RegDeleteValueW(writable, u"Absent"), ERROR_FILE_NOT_FOUND},
      {"deleting a missing key", RegDeleteKeyW(writable, u"Absent"), ERROR_FILE_NOT_FOUND},
      {"set through a read handle", SetDword(readOnly, u"Present", 1), ERROR_ACCESS_DENIED},
      {"delete through a read handle", RegDeleteValueW(readOnly, u"Present"), ERROR_ACCESS_DENIED},
      {"create below a read handle",
       RegCreateKeyExW(readOnly, u"New", 0, nullptr, 0, KEY_READ, nullptr, &opened, nullptr),
       ERROR_ACCESS_DENIED},
      {"query through a set handle",
       RegQueryValueExW(setOnly, u"Present", nullptr, nullptr, nullptr, &size),
       ERROR_ACCESS_DENIED},
      {"enumerate through a set handle",
       RegEnumKeyExW(setOnly, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
       ERROR_ACCESS_DENIED},
      {"closed handle", RegQueryValueExW(closed, u"Present", nullptr, nullptr, nullptr, &size),
       ERROR_INVALID_HANDLE},
      {"closing twice", RegCloseKey(closed), ERROR_INVALID_HANDLE},
      {"made-up handle", RegFlushKey(reinterpret_cast<HKEY>(0x12345)), ERROR_INVALID_HANDLE},
      {"unsupported root", RegOpenKeyExW(HKEY_CLASSES_ROOT, u"x", 0, KEY_READ, &opened),
       ERROR_INVALID_HANDLE},
      {"leading backslash", RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\Software", 0, KEY_READ, &opened),
       ERROR_BAD_PATHNAME},
      {"empty name inside",
       RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"a\\\\b", 0, nullptr, 0, KEY_READ, nullptr, &opened,
                       nullptr),
       ERROR_BAD_PATHNAME},
      {"key name too long",
       RegCreateKeyExW(HKEY_LOCAL_MACHINE, std::u16string(256, u'k').c_str(), 0, nullptr, 0,
                       KEY_READ, nullptr, &opened, nullptr),
       ERROR_INVALID_PARAMETER},
      {"control character in a key name",
       RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"a\nb", 0, nullptr, 0, KEY_READ, nullptr, &opened,
                       nullptr),
       ERROR_INVALID_PARAMETER},
      {"value name too long", SetDword(writable, std::u16string(16384, u'v').c_str(), 1),
       ERROR_INVALID_PARAMETER},
      {"data without a buffer", RegSetValueExW(writable, u"x", 0, REG_BINARY, nullptr, 1),
       ERROR_INVALID_PARAMETER},
      {"a buffer without its size",
       RegQueryValueExW(writable, u"Present", nullptr, nullptr, reinterpret_cast<BYTE*>(name),
                        nullptr),
       ERROR_INVALID_PARAMETER},
      {"no result", RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, nullptr),
       ERROR_INVALID_PARAMETER},
      {"volatile key",
       RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"v", 0, nullptr, REG_OPTION_VOLATILE, KEY_READ, nullptr,
                       &opened, nullptr),
       ERROR_NOT_SUPPORTED},
      {"deleting the root", RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED},
      {"deleting a key with subkeys", RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software"),
       ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
  EXPECT_EQ(opened, nullptr);
  for (HKEY key : {writable, readOnly, setOnly}) RegCloseKey(key);
}

TEST(Registry, AHandleOnADeletedKeyReportsIt) {
  PrivateRegistry registry;
  HKEY parent = Create(HKEY_CURRENT_USER, u"Parent");
  HKEY child = Create(parent, u"Child");
  ASSERT_EQ(SetDword(child, u"v", 1), ERROR_SUCCESS);
  HKEY grandchild = Create(child, u"Grandchild");

  EXPECT_EQ(RegDeleteKeyW(parent, u"Child"), ERROR_ACCESS_DENIED);  // it has a subkey
  // The tree is found by a name in other letters and goes with all that is below it, so the
  // handles on Child and on Grandchild both outlive their keys.
  EXPECT_EQ(RegDeleteTreeW(parent, u"child"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(child, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(SetDword(grandchild, u"v", 1), ERROR_KEY_DELETED);
  // RegFlushKey serves as a probe in this test: it needs no value name and no buffer, and tells a
  // key that is there from a deleted one by its status alone.
  EXPECT_EQ(RegFlushKey(grandchild), ERROR_KEY_DELETED);
  EXPECT_EQ(RegFlushKey(parent), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(parent).empty());

  // A handle can delete its own key; the tree of the root's subkey goes with
  // an empty name only below it.
  HKEY own = Create(parent, u"Own");
  // An empty subkey name means the key of the handle itself. On a root handle the same call is
  // refused with ERROR_ACCESS_DENIED.
  EXPECT_EQ(RegDeleteKeyW(own, u""), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(own), ERROR_KEY_DELETED);
  RegCloseKey(Create(parent, u"A\\B"));
  ASSERT_EQ(SetDword(parent, u"kept?", 1), ERROR_SUCCESS);
  // Without a name the tree call empties the key, subkeys and values alike, but keeps the key: the
  // flush that follows succeeds through the same handle.
  EXPECT_EQ(RegDeleteTreeW(parent, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(parent), ERROR_SUCCESS);
  EXPECT_TRUE(SubkeyNames(parent).empty());
  EXPECT_TRUE(ValueNames(parent).empty());
  // A handle on a deleted key is still an open handle. Closing it succeeds and is still the
  // caller's duty.
  for (HKEY key : {parent, child, grandchild, own}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST(Registry, LeavesTheLastErrorAlone) {
  PrivateRegistry registry;
  // The marker goes in before a failing open and before successful calls, so neither outcome may
  // touch it. The registry calls report through their return value instead.
  SetLastError(1234);
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Missing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  key = Create(HKEY_LOCAL_MACHINE, u"Present");
  EXPECT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), 1234u);
  RegCloseKey(key);
}

TEST(Registry, HivesLiveInTheirPlacesWithTheModesOfTheirScope) {
  PrivateRegistry registry;
  // Every local user reads the machine's hive; the user's is private. The
  // umask does not narrow either.
  const mode_t umask = ::umask(077);
  // Files and folders are made while the mask 077 holds. Left to that mask, 0644 would become 0600
  // and 0755 would become 0700, so it is the machine's modes that show whether the mask was
  // overcome.
  HKEY machine = Create(HKEY_LOCAL_MACHINE, u"Software");
  HKEY user = Create(HKEY_CURRENT_USER, u"Software");
  ASSERT_EQ(SetDword(machine, u"Scope", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(user, u"Scope", 2), ERROR_SUCCESS);
  ::umask(umask);
  EXPECT_EQ(ModeOf(registry.MachineHive()), 0644u);
  EXPECT_EQ(ModeOf(registry.UserHive()), 0600u);
  EXPECT_EQ(ModeOf(registry.Directory().Path("machine")), 0755u);
  EXPECT_EQ(ModeOf(registry.Directory().Path("machine/registry")), 0755u);
  EXPECT_EQ(ModeOf(registry.Directory().Path("user")), 0700u);
  EXPECT_EQ(ModeOf(registry.Directory().Path("user/registry")), 0700u);
  // A write keeps the mode the administrator gave the file.
  ASSERT_EQ(::chmod(registry.MachineHive().c_str(), 0640), 0);
  // The write replaces the hive's contents, yet 0640 must survive it rather than turn back into
  // the 0644 of a newly made hive.
  ASSERT_EQ(SetDword(machine, u"Scope", 3), ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(registry.MachineHive()), 0640u);
  // Puts back the value 1, which the search of the file's text below expects.
  ASSERT_EQ(SetDword(machine, u"Scope", 1), ERROR_SUCCESS);
  EXPECT_NE(ReadText(registry.MachineHive()).find("\"Scope\"=dword:00000001"), std::string::npos);
  EXPECT_NE(ReadText(registry.UserHive()).find("\"Scope\"=dword:00000002"), std::string::npos);
  // The roots are apart.
  DWORD scope = 0;
  DWORD size = 4;
  EXPECT_EQ(
      RegQueryValueExW(user, u"Scope", nullptr, nullptr, reinterpret_cast<BYTE*>(&scope), &size),
      ERROR_SUCCESS);
  // Both roots hold the value Scope in a key Software. Reading 2 through the user's handle shows
  // that the machine's 1 was neither returned nor overwritten.
  EXPECT_EQ(scope, 2u);
  RegCloseKey(machine);
  RegCloseKey(user);
}

// No umask narrows the hives, their folders or the lock files beside them,
// which every later writer opens: a write under the usual umask after one
// under a strict one works.
TEST(Registry, NoUmaskNarrowsTheHivesTheirFoldersOrTheirLocks) {
  for (const mode_t mask : {0000, 0022, 0077, 0777}) {
    SCOPED_TRACE(mask);
    // A fresh registry for each mask, so that hives, folders and locks are made under that mask
    // and not found ready from the round before.
    PrivateRegistry registry;
    HKEY machine = nullptr;
    HKEY user = nullptr;
    {
      // The mask holds for this block alone. The two handles are declared outside it because the
      // writes under the usual mask go through them again.
      const ScopedUmask umask(mask);
      machine = Create(HKEY_LOCAL_MACHINE, u"Software");
      user = Create(HKEY_CURRENT_USER, u"Software");
      EXPECT_EQ(SetDword(machine, u"Scope", 1), ERROR_SUCCESS);
      EXPECT_EQ(SetDword(user, u"Scope", 2), ERROR_SUCCESS);
    }
    // The lock is 0600 even beside the machine's hive, which others may read: readers take no
    // lock, so they have no need to open it.
    const struct {
      std::string path;
      unsigned mode;
    } made[] = {
        {registry.MachineHive(), 0644},
        {RegistryHiveLockPath(registry.MachineHive()), 0600},
        {registry.Directory().Path("machine/registry"), 0755},
        {registry.UserHive(), 0600},
        {RegistryHiveLockPath(registry.UserHive()), 0600},
        {registry.Directory().Path("user/registry"), 0700},
    };
    for (const auto& entry : made) EXPECT_EQ(ModeOf(entry.path), entry.mode) << entry.path;
    const ScopedUmask usual(022);
    // The second write has to open what the first one made. Under the mask 0777 a file left to the
    // mask would have mode 0, which its owner could not open again unless root.
    EXPECT_EQ(SetDword(machine, u"Scope", 3), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(user, u"Scope", 4), ERROR_SUCCESS);
    RegCloseKey(machine);
    RegCloseKey(user);
  }
}

TEST(Registry, SeesChangesMadeToTheFileByOthers) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Edited");
  ASSERT_EQ(SetText(key, u"v", u"one"), ERROR_SUCCESS);
  // Reads through the one handle opened before the edits, so the changes must be noticed by the
  // query and not by a new open.
  const auto query = [&] {
    WCHAR text[8] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    return std::u16string(text);
  };
  EXPECT_EQ(query(), u"one");

  // An editor that rewrites the file in place, keeping its size.
  std::string text = ReadText(registry.MachineHive());
  // The quoted text is 5 characters long before and after, so the file's size does not give the
  // change away.
  text.replace(text.find("\"one\""), 5, "\"two\"");
  WriteText(registry.MachineHive(), text);
  EXPECT_EQ(query(), u"two");

  // One that replaces the file.
  text.replace(text.find("\"two\""), 5, "\"three\"");
  WriteText(registry.MachineHive() + ".new", text);
  // The rename puts another file, with another inode, at the hive's path. A reader that kept to
  // the file it knew would go on answering "two".
  ASSERT_EQ(std::rename((registry.MachineHive() + ".new").c_str(), registry.MachineHive().c_str()),
            0);
  EXPECT_EQ(query(), u"three");
  RegCloseKey(key);
}

TEST(Registry, ChangesOfOthersBetweenTwoWritesAreKept) {
  // Between two writes of this process, another hand changes the value w
  // from "one" to "two" (the same size), right after the first write.
  const struct {
    const char* who;
    // A plain function pointer, so the changes capture nothing and get the handle and the hive's
    // path as arguments. The child process uses the handle; the two editors use the path.
    void (*change)(HKEY key, const std::string& hive);
  } others[] = {
      {"another process through the registry",
       [](HKEY key, const std::string&) {
         const pid_t child = ::fork();
         ASSERT_GE(child, 0);
         // The child has a copy of the parent's memory, its open handle included. It leaves by
         // _exit, so its copies of PrivateRegistry and of the test framework are not torn down;
         // the exit code carries the result.
         if (child == 0) ::_exit(SetText(key, u"w", u"two") == ERROR_SUCCESS ? 0 : 1);
         int status = 0;
         ASSERT_EQ(::waitpid(child, &status, 0), child);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
       }},
      {"an editor rewriting the file in place",
       [](HKEY, const std::string& hive) {
         std::string text = ReadText(hive);
         text.replace(text.find("\"one\""), 5, "\"two\"");
         WriteText(hive, text);
       }},
      {"an editor replacing the file",
       [](HKEY, const std::string& hive) {
         std::string text = ReadText(hive);
         text.replace(text.find("\"one\""), 5, "\"two\"");
         WriteText(hive + ".new", text);
         ASSERT_EQ(std::rename((hive + ".new").c_str(), hive.c_str()), 0);
       }},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.who);
    PrivateRegistry registry;
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Shared");
    // x is written first, so that a value untouched by either hand can be checked at the end as
    // well.
    ASSERT_EQ(SetDword(key, u"x", 1), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, u"w", u"one"), ERROR_SUCCESS);
    other.change(key, registry.MachineHive());
    // This is the write at risk: made from the hive as this process last wrote it, it would put
    // "one" back over the other hand's "two".
    ASSERT_EQ(SetDword(key, u"y", 2), ERROR_SUCCESS);
    EXPECT_EQ(QueryText(key, u"w"), u"two");
    EXPECT_EQ(QueryDword(key, u"x"), 1u);
    EXPECT_EQ(QueryDword(key, u"y"), 2u);
    // The file is read as well, because the queries above might be answered from memory while the
    // file lacks one of the changes.
    const std::string text = ReadText(registry.MachineHive());
    EXPECT_NE(text.find("\"w\"=\"two\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"y\"=dword:00000002"), std::string::npos) << text;
    RegCloseKey(key);
  }
}

TEST(Registry, ReadersOfOtherThreadsSeeWholeValues) {
  // One thread rewrites a value of 4 KB of one repeated byte, alone or in a
  // batch with a second value; others read it all the while. A reader sees
  // the value before a write or after it, never a mix, and never memory a
  // write has let go of.
  PrivateRegistry registry;
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Busy");
  constexpr DWORD kSize = 4096;
  constexpr int kWrites = 40;
  // Fills the data with the number of the round, from 0 to 40, which fits in a byte. Data put
  // together from two writes would therefore hold two different bytes.
  const auto write = [&](int round) {
    const std::vector<BYTE> data(kSize, static_cast<BYTE>(round));
    return RegSetValueExW(key, u"data", 0, REG_BINARY, data.data(), kSize);
  };
  // The value must be there before the readers start; otherwise an early read would count as
  // failed.
  ASSERT_EQ(write(0), ERROR_SUCCESS);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> failed{0};
  std::vector<std::thread> readers;
  for (int reader = 0; reader < 2; ++reader) {
    readers.emplace_back([&] {
      std::vector<BYTE> data(kSize);
      while (!done) {
        // The call overwrites the size, so it is set again before each read.
        DWORD size = kSize;
        if (RegQueryValueExW(key, u"data", nullptr, nullptr, data.data(), &size) != 0) {
          ++failed;
        } else if (size != kSize ||
                   std::count(data.begin(), data.end(), data.front()) != std::ptrdiff_t{kSize}) {
          ++torn;
        }
      }
    });
  }
  for (int round = 1; round <= kWrites; ++round) {
    // Even rounds write through a batch together with a second value, odd rounds write directly,
    // so readers meet both ways of replacing the hive.
    if (round % 2 == 0) {
      RegistryWriteBatch batch;
      EXPECT_EQ(write(round), ERROR_SUCCESS);
      EXPECT_EQ(SetDword(key, u"round", static_cast<DWORD>(round)), ERROR_SUCCESS);
      // Committed by hand, since the end of the scope could not hand back a status to check.
      EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    } else {
      EXPECT_EQ(write(round), ERROR_SUCCESS);
    }
  }
  // The readers loop until this is set, so it must come before the joins. The counters are looked
  // at after the joins, when no reader can still add to them.
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failed, 0);
  std::vector<BYTE> data(kSize);
  DWORD size = kSize;
  ASSERT_EQ(RegQueryValueExW(key, u"data", nullptr, nullptr, data.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(data.front(), static_cast<BYTE>(kWrites));
  RegCloseKey(key);
}

TEST(Registry, AWriteMakesItsDirectoriesAgainWhenTheyAreGone) {
  PrivateRegistry registry;
  // A root is used as a key here without being opened first.
  ASSERT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"v", 1), ERROR_SUCCESS);
  // Takes away the hive and its folders behind the registry's back, after a write that found them
  // in place.
  std::filesystem::remove_all(registry.Directory().Path("machine"));
  const mode_t umask = ::umask(077);
  EXPECT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"w", 2), ERROR_SUCCESS);
  ::umask(umask);
  EXPECT_EQ(ModeOf(registry.Directory().Path("machine/registry")), 0755u);
  EXPECT_EQ(ModeOf(registry.MachineHive()), 0644u);
  // QueryDword answers ~0u for a value that is not there. The old value must not come back from
  // memory once its file is gone.
  EXPECT_EQ(QueryDword(HKEY_LOCAL_MACHINE, u"v"), ~0u);  // gone with its file
  EXPECT_EQ(QueryDword(HKEY_LOCAL_MACHINE, u"w"), 2u);
}

TEST(Registry, ACorruptHiveIsReportedAndNeverWritten) {
  PrivateRegistry registry;
  // Opened while the hive was still readable, so that calls through an existing handle are covered
  // as well as new opens.
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software");
  const std::string corrupt = "[HKEY_LOCAL_MACHINE\\Software]\n\"broken\"=dword:zz\n";
  WriteText(registry.MachineHive(), corrupt);

  HKEY opened = nullptr;
  DWORD size = 0;
  // Reads, sets, a create and a tree deletion all run while this list is filled, and each must
  // give ERROR_BADDB. Had one of the changes gone through, the text compared below would differ.
  const LSTATUS statuses[] = {
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &opened),
      RegQueryValueExW(key, u"broken", nullptr, nullptr, nullptr, &size),
      SetDword(key, u"new", 1),
      SetDword(HKEY_LOCAL_MACHINE, u"new", 1),
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                      nullptr),
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software"),
  };
  for (const LSTATUS status : statuses) EXPECT_EQ(status, ERROR_BADDB);
  EXPECT_EQ(ReadText(registry.MachineHive()), corrupt);
  // The other root is not concerned.
  EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"fine", 1), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(Registry, AFailedOrRefusedWriteLeavesTheHiveAsItWas) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software");
  ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
  const std::string before = ReadText(registry.MachineHive());

  InjectFault(FaultPoint::Write, ENOSPC);
  // ENOSPC from the write comes out as ERROR_DISK_FULL.
  EXPECT_EQ(SetDword(key, u"v", 2), ERROR_DISK_FULL);
  ClearFaults();
  EXPECT_EQ(ReadText(registry.MachineHive()), before);
  EXPECT_EQ(QueryDword(key, u"v"), 1u);  // readers see the file's hive, not the failed change

  // A read-only hive (no owner write bit) may be read but not changed, by
  // root as by anyone.
  ASSERT_EQ(::chmod(registry.MachineHive().c_str(), 0400), 0);
  HKEY opened = nullptr;
  // The rights asked for decide: the open with all rights is refused, while the open for reading
  // just below succeeds on the same file.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_ALL_ACCESS, &opened),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
  RegCloseKey(opened);
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"New", 0, nullptr, 0, KEY_READ, nullptr, &opened,
                            nullptr),
            ERROR_ACCESS_DENIED);
  // This handle was given its rights while the hive could still be written. The refusal shows that
  // the file is judged again at the write and not just at the open.
  EXPECT_EQ(SetDword(key, u"v", 3), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadText(registry.MachineHive()), before);
  RegCloseKey(key);
}

TEST(Registry, MachineStateIsReadableWhoeverMakesItsDirectoriesFirst) {
  // The registry and the data protection share the folder "machine", which is made by whichever
  // comes first. Both orders are run, so each of them has to give the shared folder its mode.
  for (bool registryFirst : {true, false}) {
    SCOPED_TRACE(registryFirst ? "registry first" : "data protection first");
    PrivateRegistry registry;
    const mode_t umask = ::umask(077);
    // Protects a single byte for the whole machine; the test is after the folder and key file this
    // leaves, so the result is freed unread.
    const auto protect = [] {
      BYTE byte = 'x';
      DATA_BLOB in{1, &byte};
      DATA_BLOB out{};
      ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr,
                                   CRYPTPROTECT_LOCAL_MACHINE, &out));
      LocalFree(out.pbData);
    };
    if (!registryFirst) protect();
    // Falls between the two possible calls of protect, so the flag alone sets the order.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Software"));
    if (registryFirst) protect();
    ::umask(umask);
    for (const char* directory : {"machine", "machine/registry", "machine/dpapi"}) {
      EXPECT_EQ(ModeOf(registry.Directory().Path(directory)), 0755u) << directory;
    }
    EXPECT_EQ(ModeOf(registry.MachineHive()), 0644u);
    EXPECT_EQ(ModeOf(registry.Directory().Path("machine/dpapi/machine.key")), 0644u);
  }
}

TEST(Registry, AWriteRemovesTheTemporaryFilesOfAKilledWriter) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_CURRENT_USER, u"Software");
  const std::string directory = registry.Directory().Path("user/registry/");
  // A writer killed between writing its copy and renaming it leaves the
  // copy; names of other files stay.
  const char* stale[] = {".HKEY_CURRENT_USER.reg.oxl-temp-a1b2c3d4",
                         ".HKEY_CURRENT_USER.reg.oxl-temp-zzzzzzzz"};
  // Near misses of a temporary file's name: three without the "oxl-temp" part, one of another
  // hive, one without the leading dot, and one with a hyphen among its last eight characters. A
  // looser match when cleaning up would delete one of them.
  const char* others[] = {".HKEY_CURRENT_USER.reg.short", ".HKEY_CURRENT_USER.reg.a1B2c3",
                          ".HKEY_CURRENT_USER.reg.backup",
                          ".HKEY_LOCAL_MACHINE.reg.oxl-temp-a1b2c3d4",
                          "HKEY_CURRENT_USER.reg.oxl-temp-a1b2c3d4",
                          ".HKEY_CURRENT_USER.reg.oxl-temp-a1-2c3d4"};
  for (const char* name : stale) WriteText(directory + name, "[HKEY_CURRENT_USER]\n");
  for (const char* name : others) WriteText(directory + name, "keep");

  // This one ordinary write does the cleaning; nothing else is called between making the files and
  // looking for them.
  ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
  for (const char* name : stale) EXPECT_FALSE(Exists(directory + name)) << name;
  for (const char* name : others) EXPECT_TRUE(Exists(directory + name)) << name;
  // The lock file is not a leftover: it stays after the write, for the next writer to lock.
  EXPECT_TRUE(Exists(directory + "HKEY_CURRENT_USER.reg.write-lock"));
  RegCloseKey(key);
}

TEST(Registry, AWriteBatchWritesEachHiveOnceWhenItEnds) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_CURRENT_USER, u"Software");
  ASSERT_EQ(SetDword(key, u"old", 1), ERROR_SUCCESS);
  const std::string before = ReadText(registry.UserHive());
  {
    RegistryWriteBatch batch;
    ASSERT_EQ(SetDword(key, u"a", 1), ERROR_SUCCESS);
    HKEY sub = Create(key, u"Sub");
    ASSERT_EQ(SetDword(sub, u"b", 2), ERROR_SUCCESS);
    // A deletion is held back like the sets are: "old" is gone for this thread at once but still
    // in the file.
    EXPECT_EQ(RegDeleteValueW(key, u"old"), ERROR_SUCCESS);
    // This thread reads its changes; the file and other threads do not see
    // them yet.
    EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"a"});
    EXPECT_EQ(SubkeyNames(key), std::vector<std::u16string>{u"Sub"});
    EXPECT_EQ(ReadText(registry.UserHive()), before);
    std::thread([&] { EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"old"}); }).join();
    {
      RegistryWriteBatch inner;  // joins the outer batch
      ASSERT_EQ(SetDword(sub, u"c", 3), ERROR_SUCCESS);
      // The commit of a joined batch succeeds without writing; the file is compared with its old
      // text just after the inner batch has ended.
      EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(ReadText(registry.UserHive()), before);
    RegCloseKey(sub);
    // One write: a second rename would fail.
    InjectFault(FaultPoint::Rename, EIO, 1);
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    ClearFaults();
    // Nothing is held any more, so a second commit has nothing to write and succeeds.
    EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
  }
  const std::string after = ReadText(registry.UserHive());
  EXPECT_EQ(after.find("\"old\""), std::string::npos);
  // The value set under the inner batch reached the file with the outer batch's single write.
  EXPECT_NE(after.find("\"c\"=dword:00000003"), std::string::npos);

  // A failed write leaves the file as it was, without any of the changes.
  {
    RegistryWriteBatch batch;
    ASSERT_EQ(SetDword(key, u"d", 4), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"e", 5), ERROR_SUCCESS);
    InjectFault(FaultPoint::Write, ENOSPC);
    // A failed commit drops the held changes. The fault is cleared before the batch goes out of
    // scope, so changes still held could then be written at its end; the comparison below shows
    // that they are not.
    EXPECT_EQ(batch.Commit(), ERROR_DISK_FULL);
    ClearFaults();
  }
  EXPECT_EQ(ReadText(registry.UserHive()), after);
  // This thread, too, is back to the file's state: "d" and "e" are gone from its view.
  EXPECT_EQ(ValueNames(key), std::vector<std::u16string>{u"a"});
  RegCloseKey(key);
}

// Whether another writer could take the hive's lock now.
bool HiveLockIsFree(const std::string& hive) {
  // Opened without O_CREAT, so that asking does not make the lock file. A flock belongs to the
  // open file, not to the process, so this descriptor also meets a lock that the same process
  // holds through another one.
  const int fd = ::open(RegistryHiveLockPath(hive).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;  // no lock file: no writer holds it
  // LOCK_NB answers at once instead of waiting. A lock won here is let go again when the
  // descriptor is closed, so the probe leaves nothing behind.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// A writer that must read before it changes holds the hive from before its
// read: the lock is taken at once, the read sees the file as it is then (not
// an older view of a read batch), and the lock is let go when the batch ends,
// whether the batch changed anything or not.
TEST(Registry, AHeldHiveIsLockedFromTheHoldToTheBatchEnd) {
  PrivateRegistry registry;
  HKEY key = Create(HKEY_CURRENT_USER, u"Held");
  ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
  // Without a write batch there is no end at which the lock would be let go, and the hold is
  // refused.
  EXPECT_EQ(HoldRegistryHive(HKEY_CURRENT_USER), static_cast<LSTATUS>(ERROR_INVALID_FUNCTION));
  EXPECT_TRUE(HiveLockIsFree(registry.UserHive()));

  // Lives to the end of the test, so the reads inside the write batches below are made while an
  // older view exists.
  RegistryReadBatch view;
  EXPECT_EQ(QueryDword(key, u"v"), 1u);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Written by another process, as a change by this one would be seen in the read batch at once.
  if (child == 0) ::_exit(SetDword(key, u"v", 2) == ERROR_SUCCESS ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(QueryDword(key, u"v"), 1u);  // the read batch's view
  // The unchanged round must come first: it expects the child's 2, which the changed round
  // replaces with 3.
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "changed" : "unchanged");
    {
      RegistryWriteBatch batch;
      EXPECT_EQ(HoldRegistryHive(key), ERROR_SUCCESS);
      EXPECT_FALSE(HiveLockIsFree(registry.UserHive()));
      // The view still said 1 a moment ago. After the hold the read gives the child's 2, so a new
      // value worked out from it rests on the file as it now stands.
      EXPECT_EQ(QueryDword(key, u"v"), 2u);
      if (change) {
        EXPECT_EQ(SetDword(key, u"v", 3), ERROR_SUCCESS);
      }
      EXPECT_EQ(HoldRegistryHive(HKEY_CURRENT_USER), ERROR_SUCCESS);  // held already
      EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
      // The commit lets the lock go even in the round without a change, before the batch itself is
      // out of scope.
      EXPECT_TRUE(HiveLockIsFree(registry.UserHive()));
    }
    EXPECT_EQ(QueryDword(key, u"v"), change ? 3u : 2u);
  }

  // A hive the process may not write is not held; nor is a closed handle's.
  RegCloseKey(key);
  ASSERT_EQ(::chmod(registry.UserHive().c_str(), 0400), 0);
  RegistryWriteBatch batch;
  EXPECT_EQ(HoldRegistryHive(HKEY_CURRENT_USER), static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
  // The handle was closed above, so its own error is reported, although the hive could not be held
  // either.
  EXPECT_EQ(HoldRegistryHive(key), static_cast<LSTATUS>(ERROR_INVALID_HANDLE));
  EXPECT_TRUE(HiveLockIsFree(registry.UserHive()));
}

// A reader takes no lock and never waits: every writer replaces the file
// whole. Whoever holds the writers' lock, and however (a writer of another
// process or of this one), a read sees the file as it is at once; a reader
// never makes the lock file.
TEST(Registry, ReadersTakeNoLockAndNeverWait) {
  PrivateRegistry registry;
  const std::string hive = registry.MachineHive();
  const std::string lock = RegistryHiveLockPath(hive);
  // Writes the hive directly, past every lock. The value must be a single digit, as seven zeros
  // stand before it; the padding grows with it, so that each version of the file has another size.
  const auto write = [&](int value) {
    WriteText(hive, "[HKEY_LOCAL_MACHINE\\Software]\n\"v\"=dword:0000000" +
                        std::to_string(value) + "\n\"pad\"=\"" + std::string(value, 'x') + "\"\n");
  };
  // The folder is made by hand, because a registry write that made it would leave a lock file too
  // and spoil the check that readers make none.
  std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
  write(1);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(QueryDword(key, u"v"), 1u);
  EXPECT_FALSE(std::filesystem::exists(lock));

  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  int next = 2;
  for (const int kind : {LOCK_SH, LOCK_EX}) {
    SCOPED_TRACE(kind == LOCK_SH ? "shared" : "exclusive");
    ASSERT_EQ(::flock(fd, kind), 0);
    // Mode 0 stands for a lock file that a user other than root could not even open; a read that
    // tried to would fail there.
    for (const mode_t mode : {0600, 0644, 0}) {
      ASSERT_EQ(::fchmod(fd, mode), 0);
      // Six versions, 2 to 7, are written while the lock is held, and each has to be read back at
      // once. A reader that took the lock would hang here.
      write(next);
      EXPECT_EQ(QueryDword(key, u"v"), static_cast<DWORD>(next)) << mode;
      ++next;
    }
    ASSERT_EQ(::flock(fd, LOCK_UN), 0);
  }
  // The owner's own mode again: a lock file of mode 0 only root may open.
  ASSERT_EQ(::fchmod(fd, 0600), 0);
  ::close(fd);
  {
    RegistryWriteBatch batch;
    ASSERT_EQ(HoldRegistryHive(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    write(9);
    DWORD read = 0;
    // Read on a thread of its own, since the batch that holds the hive belongs to this one. The
    // join comes before the comparison, so the result is complete by then.
    std::thread reader([&] { read = QueryDword(key, u"v"); });
    reader.join();
    EXPECT_EQ(read, 9u);
  }
  RegCloseKey(key);
}

TEST(Registry, ConcurrentWritersLoseNoUpdate) {
  PrivateRegistry registry;
  // The key is made before the forks, so the children need to open it for setting alone.
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Shared"));
  constexpr int kProcesses = 2;
  constexpr int kThreads = 2;
  constexpr int kValues = 8;
  std::vector<pid_t> children;
  for (int process = 0; process < kProcesses; ++process) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Two processes with two threads each write values of their own into
      // one key at the same time; each write rewrites the whole hive.
      std::atomic<bool> ok{true};
      std::vector<std::thread> threads;
      for (int thread = 0; thread < kThreads; ++thread) {
        // The loop variable is captured by value because it changes while the threads run; the
        // rest is captured by reference and outlives them, as they are joined before the child
        // exits.
        threads.emplace_back([&, thread] {
          HKEY key = nullptr;
          if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Shared", 0, KEY_SET_VALUE, &key) != 0) {
            ok = false;
            return;
          }
          for (int value = 0; value < kValues; ++value) {
            // Gives names such as "p1t0v7", different for each process, thread and value, so no
            // write replaces another and a lost update shows as a missing name.
            const std::string name = "p" + std::to_string(process) + "t" + std::to_string(thread) +
                                     "v" + std::to_string(value);
            if (SetDword(key, TempDirectory::Widen(name).c_str(), value) != 0) ok = false;
          }
          RegCloseKey(key);
        });
      }
      for (std::thread& thread : threads) thread.join();
      ::_exit(ok ? 0 : 1);
    }
    // The children are gathered here and waited for in a loop of their own. Waiting at this point
    // would run them one after the other, with no writes at the same time between processes.
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
  // 2 processes * 2 threads * 8 values = 32 names. A writer that started from an outdated hive
  // would have wiped out some of the others' names.
  EXPECT_EQ(ValueNames(key).size(), static_cast<std::size_t>(kProcesses * kThreads * kValues));
  RegCloseKey(key);
}

TEST(Registry, DefaultPlacesFollowTheUsersConfiguration) {
  TempDirectory config;
  const ScopedEnvironment noRoot("OXL_WIN32_ROOT", nullptr);
  // With OXL_WIN32_ROOT out of the way the user's hive is looked for below XDG_CONFIG_HOME, here a
  // temporary folder, so the test does not write to the real configuration.
  const ScopedEnvironment xdg("XDG_CONFIG_HOME", config.Path().c_str());
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"InTheUsersFolder", 1), ERROR_SUCCESS);
  const std::string hive = config.Path("quillon/registry/HKEY_CURRENT_USER.reg");
  EXPECT_EQ(ModeOf(hive), 0600u);
  EXPECT_EQ(ModeOf(config.Path("quillon")), 0700u);
  EXPECT_NE(ReadText(hive).find("InTheUsersFolder"), std::string::npos);
}

// A FIFO in place of a hive is refused at once (5), as any file that is no
// regular file is, never waited on; the file put back works as before.
TEST(Registry, AHiveThatIsNoRegularFileIsRefusedWithoutWaiting) {
  PrivateRegistry registry;
  const struct {
    HKEY root;
    std::string hive;
    // The root whose hive is left as it is; a write to it must still succeed while the first one
    // is refused.
    HKEY other;
  } roots[] = {
      {HKEY_LOCAL_MACHINE, registry.MachineHive(), HKEY_CURRENT_USER},
      {HKEY_CURRENT_USER, registry.UserHive(), HKEY_LOCAL_MACHINE},
  };
  for (const auto& root : roots) {
    HKEY key = Create(root.root, u"Software");
    ASSERT_EQ(SetDword(key, u"kept", 7), ERROR_SUCCESS);
    RegCloseKey(key);
    // Kept from before the unlink, so that the same hive can be put back and read at the end.
    const std::string text = ReadText(root.hive);
    ASSERT_EQ(::unlink(root.hive.c_str()), 0);
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(root.hive.c_str(), 0600), 0);

    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(root.root, u"Software", 0, KEY_READ, &opened), ERROR_ACCESS_DENIED)
        << root.hive;
    EXPECT_EQ(SetDword(root.root, u"new", 1), ERROR_ACCESS_DENIED) << root.hive;
    EXPECT_EQ(SetDword(root.other, u"fine", 1), ERROR_SUCCESS) << root.hive;
    struct stat info {};
    // lstat looks at the path itself. The FIFO must still be there: the refused write may not have
    // renamed a regular file over it.
    ASSERT_EQ(::lstat(root.hive.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << root.hive;

    ASSERT_EQ(::unlink(root.hive.c_str()), 0);
    WriteText(root.hive, text);
    ASSERT_EQ(RegOpenKeyExW(root.root, u"Software", 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(opened, u"kept"), 7u) << root.hive;
    RegCloseKey(opened);
  }
}

namespace {

// A process that holds a lock on the file (flock LOCK_EX or LOCK_SH, or
// with kind 0 a read lock of fcntl) until it is let go or killed.
class LockHolder {
 public:
  // Returns when the lock is held or has failed. The child takes the lock and sends one byte over
  // the first pipe, then waits on the second. A process of its own is needed because fcntl locks
  // belong to the process and would not stand in this one's way.
  LockHolder(const std::string& path, int kind) {
    int held[2], release[2];
    if (::pipe(held) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(held[0]);
      ::close(release[1]);
      const int fd = ::open(path.c_str(), O_RDONLY);
      // Start and length stay zero, which for fcntl covers the file from its beginning to its end,
      // however long.
      struct flock range = {};
      range.l_type = F_RDLCK;
      range.l_whence = SEEK_SET;
      const bool locked = fd >= 0 && (kind != 0 ? ::flock(fd, kind) == 0
                                                : ::fcntl(fd, F_SETLKW, &range) == 0);
      // Without the lock the child exits and sends nothing; the parent then reads the end of the
      // pipe and Held is false.
      if (!locked || ::write(held[1], "h", 1) != 1) ::_exit(1);
      char byte;
      // Nothing is ever sent over this pipe: the read returns 0 when the parent closes its end or
      // dies, and the child exits, which lets the lock go. Only an interrupted read is tried
      // again.
      while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(held[1]);
    ::close(release[0]);
    release_ = release[1];
    char byte = 0;
    // The parent has closed its own writing end above. Were it still open, this read would never
    // see the end of the pipe when the child fails, and would wait for ever.
    held_ = ::read(held[0], &byte, 1) == 1;
    ::close(held[0]);
  }
  // The object owns a child and a descriptor, to be waited for and closed once, so it cannot be
  // copied.
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // The order matters: closing the pipe is what tells the child to end, so waiting first would
  // never return. After a failed constructor both members are still -1 and nothing is done.
  ~LockHolder() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool Held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// Uses lstat, so a link put in the file's place would be seen as a link. On failure the fields
// stay zero and the check for a regular file fails.
struct stat StatOf(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

}  // namespace

// The lock file an earlier version used ("<hive>.lock", which it made 0644)
// is left behind: whoever holds it, and however, holds up no reader and no
// writer, and it stays as it is. A lock file at the writers' path that
// others may open (another program made it with the usual modes) is narrowed
// to the owner's alone and never replaced, so every writer locks the same
// file; an fcntl lock is no flock and holds up nothing.
TEST(Registry, ALockOthersMayOpenIsLeftOrNarrowedNeverReplaced) {
  const struct {
    const char* name;
    bool earlier;  // the earlier version's lock file, else the writers'
    mode_t mode;
    int kind;  // LOCK_EX, LOCK_SH, or 0 for an fcntl read lock
  } rows[] = {
      {"the earlier lock, flock -x on 0644", true, 0644, LOCK_EX},
      {"the earlier lock, flock -s on 0644", true, 0644, LOCK_SH},
      {"the earlier lock, fcntl on 0644", true, 0644, 0},
      {"the earlier lock, flock -x on 0600", true, 0600, LOCK_EX},
      {"the writers' lock, fcntl on 0644", false, 0644, 0},
      {"the writers' lock, fcntl on 0640", false, 0640, 0},
      {"the writers' lock, fcntl on 0600", false, 0600, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PrivateRegistry registry;
    const std::string hive = registry.MachineHive();
    const std::string lock = row.earlier ? hive + ".lock" : RegistryHiveLockPath(hive);
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software");
    ASSERT_EQ(SetDword(key, u"v", 1), ERROR_SUCCESS);
    // Makes the lock file where there is none yet. This and the chmod come before the inode is
    // noted and the holder starts, so what is compared later is the work of the registry alone.
    WriteText(lock, "");
    ASSERT_EQ(::chmod(lock.c_str(), row.mode), 0);
    const ino_t old = StatOf(lock).st_ino;
    LockHolder holder(lock, row.kind);
    ASSERT_TRUE(holder.Held());
    WriteText(hive, "[HKEY_LOCAL_MACHINE\\Software]\n\"v\"=dword:00000002\n");
    EXPECT_EQ(QueryDword(key, u"v"), 2u);
    // If the held lock counted, this write would wait on a holder that is let go only at the end
    // of the round.
    EXPECT_EQ(SetDword(key, u"v", 3), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(key, u"v"), 3u);
    const struct stat after = StatOf(lock);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    // A new file at the path would split the writers: those with the old one open and those with
    // the new one would each hold a lock and not meet.
    EXPECT_EQ(after.st_ino, old) << "never replaced";
    EXPECT_EQ(after.st_mode & 07777, row.earlier ? row.mode : 0600u);
    RegCloseKey(key);
  }
}

// Anything but a regular file in the lock file's place is refused by
// readers and writers alike, never followed or waited on; a regular file
// beside them works.
TEST(Registry, ALockFileThatIsNoFileIsRefused) {
  const struct {
    const char* name;
    // Puts the row's object at the lock's path. The second path is the target for the links,
    // through which a lock that is followed would be made or written.
    void (*make)(const std::string& lock, const std::string& elsewhere);
  } rows[] = {
      {"a symbolic link to a file", [](const std::string& lock, const std::string& elsewhere) {
         WriteText(elsewhere, "");
         ASSERT_EQ(::symlink(elsewhere.c_str(), lock.c_str()), 0);
       }},
      {"a dangling symbolic link", [](const std::string& lock, const std::string& elsewhere) {
         ASSERT_EQ(::symlink(elsewhere.c_str(), lock.c_str()), 0);
       }},
      {"a FIFO", [](const std::string& lock, const std::string&) {
         ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0);
       }},
      {"a folder", [](const std::string& lock, const std::string&) {
         ASSERT_EQ(::mkdir(lock.c_str(), 0700), 0);
       }},
      {"a file", [](const std::string& lock, const std::string&) { WriteText(lock, ""); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PrivateRegistry registry;
    const std::string hive = registry.MachineHive();
    // The folder and the hive are made without the registry, so that no write has already put a
    // lock file at the path the row needs.
    std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
    WriteText(hive, "[HKEY_LOCAL_MACHINE\\Software]\n\"v\"=dword:00000001\n");
    row.make(RegistryHiveLockPath(hive), registry.Directory().Path("elsewhere"));
    // The row that makes a regular file is the one that must work; it is known by its name.
    const bool file = std::string(row.name) == "a file";
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key);
    EXPECT_EQ(opened, file ? ERROR_SUCCESS : static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
    if (opened == ERROR_SUCCESS) {
      EXPECT_EQ(QueryDword(key, u"v"), 1u);
      RegCloseKey(key);
    }
    PlaceFinding finding;
    MachineLockFileFault fault = MachineLockFileFault::None;
    std::string named;
    // The judgement succeeds as a call even when it finds something. The hive's place is in order
    // in all rows, so finding stays None and the trouble is reported in fault alone.
    EXPECT_EQ(JudgeMachineRegistryHive(finding, fault, named), ERROR_SUCCESS);
    EXPECT_EQ(finding.fault, PlaceFault::None);
    // The kind expected comes from the row's name: both symbolic links contain "link" and give
    // Link, dangling or not, while the FIFO and the folder give NotAFile.
    EXPECT_EQ(fault, file                                      ? MachineLockFileFault::None
                     : std::string(row.name).find("link") != std::string::npos
                         ? MachineLockFileFault::Link
                         : MachineLockFileFault::NotAFile);
    // The path named is the hive's, also where the lock file is at fault.
    EXPECT_EQ(named, hive);
    // Shows that no link was followed for writing: the target of the first row must still be
    // empty, and where it does not exist there is nothing to measure.
    EXPECT_FALSE(std::filesystem::exists(registry.Directory().Path("elsewhere")) &&
                 std::filesystem::file_size(registry.Directory().Path("elsewhere")) != 0);
  }
}
