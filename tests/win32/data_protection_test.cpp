#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/win32/temp_directory.h"
#include "win32/data_protection.h"
#include "win32/data_protection_key.h"
#include "win32/error_codes.h"
#include "win32/fault_injection.h"
#include "win32/last_error.h"
#include "win32/local_memory.h"

using namespace win32;

namespace {

using Bytes = std::vector<BYTE>;

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

DATA_BLOB BlobOf(Bytes& bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
}

// Takes over a LocalAlloc'd output blob.
Bytes Take(DATA_BLOB blob) {
  Bytes bytes(blob.pbData, blob.pbData + blob.cbData);
  LocalFree(blob.pbData);
  return bytes;
}

// Every test keeps its keys below a fresh root of its own.
class DataProtection : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("OXL_WIN32_ROOT", root.Path().c_str(), 1); }
  void TearDown() override {
    ClearFaults();
    ::unsetenv("OXL_WIN32_ROOT");
  }

  std::string UserKey() const { return root.Path("user/dpapi/user.key"); }
  std::string MachineKey() const { return root.Path("machine/dpapi/machine.key"); }

  // The blob, or empty with the last error in *error.
  static Bytes Protect(Bytes data, DWORD flags, const Bytes* entropy = nullptr,
                       DWORD* error = nullptr) {
    DATA_BLOB in = BlobOf(data);
    Bytes salt = entropy ? *entropy : Bytes();
    DATA_BLOB extra = BlobOf(salt);
    DATA_BLOB out{};
    SetLastError(0);
    if (!CryptProtectData(&in, u"description", entropy ? &extra : nullptr, nullptr, nullptr,
                          flags, &out)) {
      if (error) *error = GetLastError();
      return {};
    }
    return Take(out);
  }
  // The clear bytes, or the last error of the failure.
  static bool Unprotect(Bytes blob, Bytes& clear, const Bytes* entropy = nullptr,
                        DWORD* error = nullptr) {
    DATA_BLOB in = BlobOf(blob);
    Bytes salt = entropy ? *entropy : Bytes();
    DATA_BLOB extra = BlobOf(salt);
    DATA_BLOB out{};
    LPWSTR description = nullptr;
    SetLastError(0);
    if (!CryptUnprotectData(&in, &description, entropy ? &extra : nullptr, nullptr, nullptr,
                            CRYPTPROTECT_UI_FORBIDDEN, &out)) {
      if (error) *error = GetLastError();
      EXPECT_EQ(description, nullptr);
      return false;
    }
    EXPECT_NE(description, nullptr);
    LocalFree(description);
    clear = Take(out);
    return true;
  }
  static DWORD UnprotectError(const Bytes& blob, const Bytes* entropy = nullptr) {
    Bytes clear;
    DWORD error = 0;
    EXPECT_FALSE(Unprotect(blob, clear, entropy, &error));
    return error;
  }

  TempDirectory root;
};

}  // namespace

TEST_F(DataProtection, RoundTripsInBothScopesWithAndWithoutEntropy) {
  const Bytes salt = ToBytes("entropy");
  const std::string texts[] = {"", "p", "a secret worth keeping", std::string(5000, 'x')};
  for (DWORD flags : {DWORD{0}, CRYPTPROTECT_LOCAL_MACHINE}) {
    for (const Bytes* entropy : {static_cast<const Bytes*>(nullptr), &salt}) {
      for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::Message() << "flags " << flags << ", entropy " << !!entropy
                                          << ", size " << text.size());
        const Bytes blob = Protect(ToBytes(text), flags | CRYPTPROTECT_UI_FORBIDDEN, entropy);
        ASSERT_EQ(blob.size(), text.size() + 34);
        if (text.size() > 4) {
          // The clear text appears nowhere in the blob.
          EXPECT_EQ(std::search(blob.begin(), blob.end(), text.begin(), text.end()), blob.end());
        }
        Bytes clear;
        ASSERT_TRUE(Unprotect(blob, clear, entropy));
        EXPECT_EQ(clear, ToBytes(text));
        // A fresh nonce each time: the same text never gives the same blob.
        EXPECT_NE(Protect(ToBytes(text), flags, entropy), blob);
      }
    }
  }
}

TEST_F(DataProtection, EveryDamagedBlobIsInvalidData) {
  const Bytes salt = ToBytes("entropy");
  const Bytes other = ToBytes("entropx");
  const Bytes blob = Protect(ToBytes("secret"), CRYPTPROTECT_LOCAL_MACHINE, &salt);
  const Bytes userBlob = Protect(ToBytes("secret"), 0);
  ASSERT_FALSE(blob.empty());

  for (std::size_t i = 0; i < blob.size(); ++i) {  // any altered byte, header and tag included
    Bytes tampered = blob;
    tampered[i] ^= 0x01;
    EXPECT_EQ(UnprotectError(tampered, &salt), ERROR_INVALID_DATA) << "byte " << i;
  }
  for (std::size_t size = 0; size < blob.size(); ++size) {  // every truncation
    EXPECT_EQ(UnprotectError(Bytes(blob.begin(), blob.begin() + size), &salt),
              ERROR_INVALID_DATA)
        << "size " << size;
  }
  Bytes longer = blob;
  longer.push_back(0);
  EXPECT_EQ(UnprotectError(longer, &salt), ERROR_INVALID_DATA);
  EXPECT_EQ(UnprotectError(blob), ERROR_INVALID_DATA);          // entropy left out
  EXPECT_EQ(UnprotectError(blob, &other), ERROR_INVALID_DATA);  // other entropy
  EXPECT_EQ(UnprotectError(userBlob, &salt), ERROR_INVALID_DATA);  // entropy not used

  // The scope byte names the other scope: the other key does not open it.
  Bytes swapped = userBlob;
  swapped[5] = 2;
  EXPECT_EQ(UnprotectError(swapped), ERROR_INVALID_DATA);
  // A blob of another computer (another machine key) does not open.
  ASSERT_EQ(::unlink(MachineKey().c_str()), 0);
  Protect(ToBytes("x"), CRYPTPROTECT_LOCAL_MACHINE);  // makes a new machine key
  EXPECT_EQ(UnprotectError(blob, &salt), ERROR_INVALID_DATA);
}

TEST_F(DataProtection, TellsTheFormOfABlobWithoutOpeningIt) {
  const Bytes empty = Protect({}, CRYPTPROTECT_LOCAL_MACHINE);
  const Bytes user = Protect(ToBytes("secret"), 0);
  ASSERT_FALSE(empty.empty());
  // Neither key is needed to tell the form; the body is not looked at.
  ASSERT_EQ(::unlink(UserKey().c_str()), 0);
  ASSERT_EQ(::unlink(MachineKey().c_str()), 0);
  EXPECT_TRUE(IsProtectedDataBlob(empty.data(), empty.size()));
  EXPECT_TRUE(IsProtectedDataBlob(user.data(), user.size()));
  Bytes body = user;
  body.back() ^= 0x01;
  EXPECT_TRUE(IsProtectedDataBlob(body.data(), body.size()));

  for (std::size_t i = 0; i < 6; ++i) {  // magic, version, scope
    Bytes altered = user;
    altered[i] ^= 0x04;
    EXPECT_FALSE(IsProtectedDataBlob(altered.data(), altered.size())) << "byte " << i;
  }
  EXPECT_FALSE(IsProtectedDataBlob(empty.data(), empty.size() - 1));  // shorter than any blob
  EXPECT_FALSE(IsProtectedDataBlob(nullptr, 0));
}

TEST_F(DataProtection, KeysAreCreatedOnceWithTheirModesAndReused) {
  EXPECT_FALSE(Exists(UserKey()));
  const Bytes userBlob = Protect(ToBytes("u"), 0);
  const Bytes machineBlob = Protect(ToBytes("m"), CRYPTPROTECT_LOCAL_MACHINE);
  ASSERT_FALSE(userBlob.empty());
  ASSERT_FALSE(machineBlob.empty());
  EXPECT_EQ(ModeOf(UserKey()), 0600u);
  EXPECT_EQ(ModeOf(root.Path("user/dpapi")), 0700u);
  EXPECT_EQ(ModeOf(MachineKey()), 0644u);
  EXPECT_EQ(ReadText(UserKey()).size(), 32u);
  EXPECT_NE(ReadText(UserKey()), ReadText(MachineKey()));

  const std::string userKey = ReadText(UserKey());
  const std::string machineKey = ReadText(MachineKey());
  Protect(ToBytes("again"), 0);
  Protect(ToBytes("again"), CRYPTPROTECT_LOCAL_MACHINE);
  EXPECT_EQ(ReadText(UserKey()), userKey);
  EXPECT_EQ(ReadText(MachineKey()), machineKey);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.Path("user/dpapi")),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left

  // Unprotecting never makes a key: without it, the blob is invalid.
  ASSERT_EQ(::unlink(UserKey().c_str()), 0);
  EXPECT_EQ(UnprotectError(userBlob), ERROR_INVALID_DATA);
  EXPECT_FALSE(Exists(UserKey()));
  // A key file of the wrong size is refused, not extended.
  WriteText(MachineKey(), "short");
  EXPECT_EQ(UnprotectError(machineBlob), ERROR_INVALID_DATA);
  DWORD error = 0;
  EXPECT_TRUE(Protect(ToBytes("m"), CRYPTPROTECT_LOCAL_MACHINE, nullptr, &error).empty());
  EXPECT_EQ(error, ERROR_INVALID_DATA);
}

TEST_F(DataProtection, KeysAreMadeWhereNoUnnamedFileCanBeMade) {
  // Where the file system makes no file without a name, or cannot rename
  // without replacing, the key is still made, once, with its mode, and
  // nothing else is left beside it: neither the temporary file nor what a
  // killed making left before (which the next making sweeps). A key another
  // process makes first is kept on every road.
  const std::string theirs(32, 't');  // a key of the right size
  struct Row {
    const char* road;
    int unnamedError;  // the refusal of the file without a name, or 0
    int renameError;   // the refusal of the rename without replacing, or 0
    bool raced;        // another process makes the key first
    int linkError = 0;  // the refusal of a hard link, or 0
  } rows[] = {
      {"no name until linked", 0, 0, false},
      {"no name until linked, raced", 0, 0, true},
      {"named: not supported", EOPNOTSUPP, 0, false},
      {"named: is a directory", EISDIR, 0, false},
      {"named: invalid flag", EINVAL, 0, false},
      {"named, raced", EOPNOTSUPP, 0, true},
      {"linked and unlinked", EOPNOTSUPP, EINVAL, false},
      {"linked and unlinked, raced", EOPNOTSUPP, EINVAL, true},
      // FUSE exFAT: no unnamed file, no rename flags, no hard links.
      {"renamed under the lock", EOPNOTSUPP, EINVAL, false, EPERM},
      {"renamed under the lock, raced", EOPNOTSUPP, EINVAL, true, EPERM},
      {"renamed under the lock: links not supported", EOPNOTSUPP, ENOSYS, false, EOPNOTSUPP},
  };
  for (const Row& row : rows) {
    for (const DWORD flags : {DWORD{0}, CRYPTPROTECT_LOCAL_MACHINE}) {
      const bool machine = flags != 0;
      SCOPED_TRACE(::testing::Message() << row.road << (machine ? ", machine" : ", user"));
      const std::string key = machine ? MachineKey() : UserKey();
      const std::string directory = key.substr(0, key.rfind('/'));
      const std::string name = key.substr(key.rfind('/') + 1);
      std::filesystem::remove_all(directory);
      std::filesystem::create_directories(directory);
      ASSERT_EQ(::chmod(directory.c_str(), machine ? 0755 : 0700), 0);
      // What a making killed before its rename left.
      const std::string left = "." + name + ".oxl-temp-k1lled00";
      WriteText(directory + "/" + left, theirs);
      if (row.unnamedError != 0) InjectFault(FaultPoint::KeyUnnamedFile, row.unnamedError);
      if (row.renameError != 0) InjectFault(FaultPoint::KeyRename, row.renameError);
      if (row.linkError != 0) InjectFault(FaultPoint::KeyLink, row.linkError);
      if (row.raced) {
        // Another maker's key, with the mode it gives.
        InjectFaultAction(FaultPoint::KeyUnnamedFile, [&] {
          WriteText(key, theirs);
          ::chmod(key.c_str(), machine ? 0644 : 0600);
        });
      }

      const Bytes blob = Protect(ToBytes("secret"), flags);
      ASSERT_FALSE(blob.empty());
      EXPECT_EQ(TakeFault(FaultPoint::KeyUnnamedFile), 0);  // each refusal was met
      EXPECT_EQ(TakeFault(FaultPoint::KeyRename), 0);
      EXPECT_EQ(TakeFault(FaultPoint::KeyLink), 0);
      Bytes clear;
      ASSERT_TRUE(Unprotect(blob, clear));
      EXPECT_EQ(clear, ToBytes("secret"));
      if (row.raced) {
        EXPECT_EQ(ReadText(key), theirs);
      } else {
        EXPECT_EQ(ModeOf(key), machine ? 0644u : 0600u);
        EXPECT_NE(ReadText(key), theirs);
      }
      std::vector<std::string> expected{name};
      if (row.unnamedError == 0) expected.insert(expected.begin(), left);  // swept by no one
      EXPECT_EQ(EntryNames(directory), expected);
    }
  }
}

TEST_F(DataProtection, AKeyTheDiskHasNoRoomForReportsItsWrite) {
  // The write of a new key's bytes fails as a full disk or a file-size
  // limit makes it fail: the error is that write's, as any file's write
  // reports it, on both roads of making the key, and nothing is left.
  struct Row {
    const char* cause;
    int error;
    DWORD expected;
  } rows[] = {
      {"disk full", ENOSPC, ERROR_DISK_FULL},
      {"file-size limit", EFBIG, ERROR_DISK_FULL},
      {"quota", EDQUOT, ERROR_DISK_QUOTA_EXCEEDED},
      {"device error", EIO, ERROR_GEN_FAILURE},
  };
  for (const Row& row : rows) {
    for (const int unnamedError : {0, EOPNOTSUPP}) {
      SCOPED_TRACE(::testing::Message() << row.cause << (unnamedError ? ", named" : ", unnamed"));
      const std::string directory = root.Path("user/dpapi");
      std::filesystem::remove_all(directory);
      if (unnamedError != 0) InjectFault(FaultPoint::KeyUnnamedFile, unnamedError);
      InjectFault(FaultPoint::Write, row.error);
      DWORD error = 0;
      EXPECT_TRUE(Protect(ToBytes("secret"), 0, nullptr, &error).empty());
      EXPECT_EQ(error, row.expected);
      EXPECT_EQ(LastProtectionKeyFailure().path, UserKey());
      EXPECT_EQ(EntryNames(directory), std::vector<std::string>{});
      // With room again the key is made.
      ClearFaults();
      EXPECT_FALSE(Protect(ToBytes("secret"), 0).empty());
      EXPECT_EQ(EntryNames(directory), std::vector<std::string>{"user.key"});
    }
  }
  // Out of room when the key's file itself is made.
  std::filesystem::remove_all(root.Path("user/dpapi"));
  InjectFault(FaultPoint::KeyUnnamedFile, ENOSPC);
  DWORD error = 0;
  EXPECT_TRUE(Protect(ToBytes("secret"), 0, nullptr, &error).empty());
  EXPECT_EQ(error, ERROR_DISK_FULL);
}

TEST_F(DataProtection, AKeyThatCannotBeMadeOrReadSaysWhereAndWhy) {
  // A file where the machine directory should be: nothing can be created
  // below it, even by root. The system's reason, at the key's folder.
  WriteText(root.Path("machine"), "");
  DWORD error = 0;
  EXPECT_TRUE(Protect(ToBytes("m"), CRYPTPROTECT_LOCAL_MACHINE, nullptr, &error).empty());
  EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(LastProtectionKeyFailure().path, root.Path("machine/dpapi"));

  // The user's key folder or key that others may read or search, or that
  // its group (the user's alone) may write: refused and named for what it
  // is, and nothing is made in it; an unprotect only leaves the blob
  // unopened.
  const Bytes blob = Protect(ToBytes("u"), 0);
  ASSERT_FALSE(blob.empty());
  struct Row {
    const char* place;
    mode_t wide, usual;
    PlaceFault fault;
  } rows[] = {
      {"user/dpapi", 0770, 0700, PlaceFault::GroupMayWrite},
      {"user/dpapi", 0720, 0700, PlaceFault::GroupMayWrite},
      {"user/dpapi", 0701, 0700, PlaceFault::OthersMayRead},
      {"user/dpapi/user.key", 0644, 0600, PlaceFault::OthersMayRead},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.place << " " << std::oct << row.wide);
    ASSERT_EQ(::chmod(root.Path(row.place).c_str(), row.wide), 0);
    EXPECT_EQ(UnprotectError(blob), ERROR_INVALID_DATA);
    EXPECT_TRUE(Protect(ToBytes("u"), 0, nullptr, &error).empty());
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(LastProtectionKeyFailure().path, root.Path(row.place));
    EXPECT_EQ(LastProtectionKeyFailure().place.fault, row.fault);
    EXPECT_EQ(LastProtectionKeyFailure().place.mode, row.wide);
    ASSERT_EQ(::chmod(root.Path(row.place).c_str(), row.usual), 0);
  }
  // The state folder above the key's holds more than the key: others may
  // read it.
  ASSERT_EQ(::chmod(root.Path("user").c_str(), 0755), 0);
  Bytes clear;
  EXPECT_TRUE(Unprotect(blob, clear));

  // A key that the system will not let be read, as a failure of its own;
  // root reads whatever the mode says.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(UserKey().c_str(), 0), 0);
    EXPECT_TRUE(Protect(ToBytes("u"), 0, nullptr, &error).empty());
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(LastProtectionKeyFailure().path, UserKey());
    EXPECT_EQ(LastProtectionKeyFailure().place.fault, PlaceFault::None);
  }
  // A damaged key is still invalid data, said as that file and why.
  ASSERT_EQ(::chmod(UserKey().c_str(), 0600), 0);
  WriteText(UserKey(), "short");
  EXPECT_TRUE(Protect(ToBytes("u"), 0, nullptr, &error).empty());
  EXPECT_EQ(error, ERROR_INVALID_DATA);
  EXPECT_EQ(LastProtectionKeyFailure().path, UserKey());
  EXPECT_EQ(LastProtectionKeyFailure().invalid, "it holds 5 bytes, not a key of 32");
}

TEST_F(DataProtection, RacingFirstUsesShareOneKey) {
  constexpr int kThreads = 8;
  std::vector<Bytes> blobs(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&blobs, i] { blobs[i] = Protect(ToBytes(std::to_string(i)), 0); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    Bytes clear;
    ASSERT_TRUE(Unprotect(blobs[i], clear)) << i;
    EXPECT_EQ(clear, ToBytes(std::to_string(i)));
  }
}

TEST_F(DataProtection, RefusesBadParametersAndPrompts) {
  Bytes data = ToBytes("d");
  DATA_BLOB in = BlobOf(data);
  DATA_BLOB out{};
  DATA_BLOB dangling{4, nullptr};
  CRYPTPROTECT_PROMPTSTRUCT prompt{sizeof(CRYPTPROTECT_PROMPTSTRUCT),
                                   CRYPTPROTECT_PROMPT_ON_PROTECT, nullptr, u"?"};
  CRYPTPROTECT_PROMPTSTRUCT wrongSize{3, 0, nullptr, nullptr};
  struct Case {
    const DATA_BLOB* in;
    CRYPTPROTECT_PROMPTSTRUCT* prompt;
    DWORD flags;
    DATA_BLOB* out;
    DWORD error;
  } cases[] = {
      {nullptr, nullptr, 0, &out, ERROR_INVALID_PARAMETER},
      {&in, nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
      {&dangling, nullptr, 0, &out, ERROR_INVALID_PARAMETER},
      {&in, nullptr, 0x8, &out, ERROR_INVALID_PARAMETER},  // unknown flag
      {&in, &wrongSize, 0, &out, ERROR_INVALID_PARAMETER},
      {&in, &prompt, 0, &out, ERROR_NOT_SUPPORTED},  // no UI to prompt with
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(CryptProtectData(c.in, nullptr, nullptr, nullptr, c.prompt, c.flags, c.out));
    EXPECT_EQ(GetLastError(), c.error);
    SetLastError(0);
    EXPECT_FALSE(CryptUnprotectData(c.in, nullptr, nullptr, nullptr, c.prompt, c.flags, c.out));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_FALSE(Exists(UserKey()));
}
