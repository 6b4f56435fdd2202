#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "base/files/file_io_error.h"
#include "base/settings/protect_setting_value.h"
#include "base/settings/protected_setting_names.h"
#include "base/settings/text_obfuscator.h"
#include "base/system/data_protection.h"
#include "tests/base/files/file_test_support.h"
#include "win32/error_codes.h"

using textobfuscator::ContainsObfuscationMarker;
using textobfuscator::Deobfuscate;
using textobfuscator::Obfuscate;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every test keeps its protection keys below a fresh root of its own.
class ProtectedSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name together keep the directories of different tests apart.
    root_ = std::filesystem::temp_directory_path() /
            ("oxl-protect-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left, since an old key there would stop the test
    // from starting without one.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    ::setenv("OXL_WIN32_ROOT", root_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("OXL_WIN32_ROOT");
    std::filesystem::remove_all(root_);
  }
  // The file appears once something has been protected in machine scope. Removing it makes the
  // next protection create a different key.
  std::filesystem::path MachineKey() const { return root_ / "machine/dpapi/machine.key"; }

  std::filesystem::path root_;
};

// The code of the Windows::Error the call throws; 0 when it throws none.
template <class Call>
win32::DWORD ErrorCodeOf(Call call) {
  // Exceptions of other types pass through and fail the test, so a result of 0 means that nothing
  // was thrown.
  try {
    call();
  } catch (const Windows::Error& error) {
    return error.Code();
  }
  return 0;
}

std::string Protect(const std::string& value) { return StringOf(ProtectSettingValue(Text(value))); }
std::string Clear(const std::string& text) { return StringOf(Deobfuscate(Text(text))); }

}  // namespace

TEST(ProtectedSettingNames, HoldsExactlyTheSecretNamesInByteOrder) {
  // Listed in no particular order. The test sorts a copy before comparing it with the map.
  const std::vector<std::string> names = {
      "_VOQServer_Database_Password", "_Tessary Server_ClientRegister_ProxyPass",
      "_VOQRelay_Comm_KeyExchangePassword", "_VOQRelay_Comm_ClientCertUpdatePassword",
      "_VOQClient_Comm_ProxyPass", "_VOQRelay_Diagnostics_Password",
      "_VOQClient_SecureRegistration", "EmailServerPassword", "EmailServerClientID",
      "EmailServerTenantID", "EmailServerClientSecret", "EmailServerAccessToken",
      "EmailServerRefreshToken", "EmailServerTokenAuthorizationURI"};
  for (const std::string& name : names) EXPECT_TRUE(ProtectedSettingNames::Contains(Text(name))) << name;

  const ProtectedSettingNames::Map& map = ProtectedSettingNames::Instance();
  ASSERT_EQ(map.size(), 14u);
  std::vector<std::string> sorted = names;
  // "E" is 0x45 and "_" is 0x5F, so the EmailServer names come before those that start with an
  // underscore.
  std::sort(sorted.begin(), sorted.end());  // byte-wise: upper case before "_"
  std::vector<std::string> keys;
  for (const auto& [key, second] : map) keys.push_back(StringOf(key));
  EXPECT_EQ(keys, sorted);
  EXPECT_EQ(StringOf(map.find(CopiedUString<UTF8>("_Tessary Server_ClientRegister_ProxyPass"))->second),
            "Proxy_Password");
  // The map is a single shared object, not a copy for each call.
  EXPECT_EQ(&map, &ProtectedSettingNames::Instance());

  // Each near miss breaks the exact match in one way, such as letter case, a lost last letter, a
  // trailing blank or a lost underscore. "Proxy_Password" occurs in the map as a mapped value but
  // is not a key.
  for (const char* other : {"_voqclient_comm_proxypass", "_VOQClient_Comm_ProxyPas",
                            "_VOQClient_Comm_ProxyPass ", "VOQClient_Comm_ProxyPass",
                            "Proxy_Password", "", "emailserverpassword"}) {
    EXPECT_FALSE(ProtectedSettingNames::Contains(Text(other))) << other;
  }
}

TEST_F(ProtectedSettings, RecognisesOnlyTheMarkerFollowedByABlob) {
  const std::string stored = Protect("hunter2");
  std::string broken = stored;
  // Position 30 lies well past the 5 characters of the marker, so the break falls inside the
  // Base64 part.
  broken.insert(30, "\r\n");  // Base64 decoding skips bytes outside its alphabet
  struct Case {
    std::string text;
    // True needs the exact lower-case marker at the very start and a real blob behind it. Sixty
    // letters "A" decode without error to 45 zero bytes, yet they are still refused.
    bool is;
  } cases[] = {
      {stored, true},
      {broken, true},
      {stored + " ", true},
      {stored + "\n", true},
      {"{obf}Secret12", false},  // Base64-shaped, but no blob
      {"{obf}hunter2=", false},
      {"{obf}AAAA", false},
      {"{obf}" + std::string(60, 'A'), false},
      {"", false},
      {"{obf", false},
      {"{obf}", false},
      {"pa" + stored, false},  // the marker inside a clear text
      {"{OBF}" + stored.substr(5), false},
      {"{obf}my password", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsObfuscationMarker(Text(c.text)), c.is) << c.text;

  // The scheme table must point to the very functions tested here, so code that goes through the
  // table behaves the same.
  const auto schemes = textobfuscator::Schemes();
  ASSERT_EQ(schemes.size(), 1u);
  EXPECT_EQ(schemes[0].IsObfuscated, &ContainsObfuscationMarker);
  EXPECT_EQ(schemes[0].Obfuscate, &Obfuscate);
  EXPECT_EQ(schemes[0].Deobfuscate, &Deobfuscate);
}

TEST_F(ProtectedSettings, AProtectedTextWithBlanksOrLineBreaksReadsBackAndStaysAsItIs) {
  const std::string stored = Protect("hunter2");
  std::string folded = stored;
  // Breaks the text into lines of 64 characters. After an insertion at 64, the next one belongs at
  // 130, which is 64 characters and the 2 inserted ones further on.
  for (std::size_t at = 64; at < folded.size(); at += 66) folded.insert(at, "\r\n");
  for (const std::string& text : {folded, stored + " ", stored + "\r\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Clear(text), "hunter2");
    // The text comes back with its blanks and breaks intact, not rewritten in a tidier form.
    EXPECT_EQ(Protect(text), text);  // never protected twice
  }
}

TEST_F(ProtectedSettings, ProtectsEveryClearTextOnceAndReadsItBack) {
  // Clear texts that merely contain or begin with the marker are included, because taking one for
  // protected text would store the secret unencrypted.
  const std::string clearTexts[] = {
      "",                           // an empty secret is protected too
      "hunter2",
      "pa{obf}ss",                  // the marker inside a clear text
      "{obf}",
      "{obf}my password",           // the marker in front of a clear text
      "{obf}abc",
      "p\xC3\xA4sswort \xE2\x82\xAC",  // UTF-8 beyond ASCII
      std::string(300, 'k'),
  };
  for (const std::string& clear : clearTexts) {
    SCOPED_TRACE(clear);
    const std::string stored = Protect(clear);
    ASSERT_EQ(stored.rfind("{obf}", 0), 0u);
    // The search starts behind the marker, since the clear text "{obf}" would otherwise be found
    // there. An empty string is found at any position, so a character that cannot occur in the
    // stored text stands in for it.
    EXPECT_EQ(stored.find(clear.empty() ? "\x01" : clear, 5), std::string::npos);
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(),
                            [](char c) { return c > ' ' && c < 0x7f; }));
    EXPECT_TRUE(ContainsObfuscationMarker(Text(stored)));
    EXPECT_EQ(Protect(stored), stored);  // never protected twice
    EXPECT_EQ(Clear(stored), clear);
    // Equal secrets therefore give different stored texts, and comparing two stored texts does not
    // tell whether the secrets are equal.
    EXPECT_NE(StringOf(Obfuscate(Text(clear))), stored);  // a fresh nonce every time
  }
  // Machine scope: the computer's key, readable by every local user.
  EXPECT_TRUE(std::filesystem::exists(MachineKey()));
  EXPECT_FALSE(std::filesystem::exists(root_ / "user"));
}

TEST_F(ProtectedSettings, DeobfuscateRefusesWhatIsNotAnIntactProtectedText) {
  const std::string stored = Protect("secret");
  std::string altered = stored;
  // Index 10 is in the Base64 part. Choosing between "A" and "B" guarantees a change while the
  // text stays decodable, so it is the blob that must be refused.
  altered[10] = altered[10] == 'A' ? 'B' : 'A';
  std::string otherMarker = stored;
  otherMarker.replace(0, 5, "{xyz}");

  // Covers clear text, a bare or misplaced marker, decodable text that is no blob, a changed
  // character, a wrong marker and a cut of one Base64 group. All give the same error code, so a
  // caller cannot tell them apart.
  for (const std::string& text : {std::string("secret"), std::string(""), std::string("{obf}"),
                                  std::string("pa{obf}ss"), std::string("{obf}QUJDRA=="),
                                  altered, otherMarker, stored.substr(0, stored.size() - 4)}) {
    EXPECT_EQ(ErrorCodeOf([&] { Deobfuscate(Text(text)); }), win32::ERROR_INVALID_DATA) << text;
  }
  // Another computer's machine key does not open it.
  std::filesystem::remove(MachineKey());
  // With the key file gone, this call creates a new one, and the text stored under the old key can
  // no longer be opened.
  Protect("makes a new machine key");
  EXPECT_EQ(ErrorCodeOf([&] { Deobfuscate(Text(stored)); }), win32::ERROR_INVALID_DATA);
}

TEST_F(ProtectedSettings, AFailedProtectionThrowsAndGivesNoText) {
  // Has to be made while a machine key can still be created. It is used at the end, when that is
  // no longer possible.
  const std::string stored = Protect("secret");
  // A file where the machine directory belongs: no machine key can be made,
  // and the failure names the key's folder with the system's reason.
  std::filesystem::remove_all(root_ / "machine");
  // A regular file now occupies the name, so the folder "dpapi" cannot be created below it.
  std::ofstream(root_ / "machine").put('\n');
  const std::string folder = (root_ / "machine" / "dpapi").string();
  for (const char* text : {"secret", "{obf}AAAA"}) {  // the second only looks protected
    try {
      ProtectSettingValue(Text(text));
      // Returning any text here would let a caller store a secret that was never protected.
      ADD_FAILURE() << text;
    } catch (const FileIOError& error) {
      EXPECT_EQ(error.Code(), win32::ERROR_PATH_NOT_FOUND) << text;
      EXPECT_EQ(std::string(error.Path().begin(), error.Path().end()), folder) << text;
    }
  }
  // A value that is already protected needs no key and passes unchanged.
  EXPECT_EQ(Protect(stored), stored);
}

TEST_F(ProtectedSettings, ProtectDataRoundTripsWithEntropyAndRefusesOtherEntropy) {
  // Contains a zero byte and 0xFF, to show that the data is handled as bytes and not as text.
  const Bytes data = {'d', 0, 'a', 0xff};
  const Bytes entropy = {1, 2, 3};
  const Bytes other = {1, 2, 4};
  // Both scopes are opened with flags 0 below, so the caller need not remember which scope a blob
  // was made with.
  for (win32::DWORD flags : {win32::DWORD{0}, win32::CRYPTPROTECT_LOCAL_MACHINE}) {
    const Bytes blob = Windows::ProtectData(data, u"label", entropy, nullptr, flags);
    EXPECT_EQ(Windows::UnprotectData(blob, entropy, nullptr, 0), data);
    // The other entropy differs only in its last byte, and leaving it out altogether is refused in
    // the same way.
    EXPECT_EQ(ErrorCodeOf([&] { Windows::UnprotectData(blob, other, nullptr, 0); }),
              win32::ERROR_INVALID_DATA);
    EXPECT_EQ(ErrorCodeOf([&] { Windows::UnprotectData(blob, {}, nullptr, 0); }),
              win32::ERROR_INVALID_DATA);
  }
  // Empty data is allowed and comes back empty, here without label or entropy.
  EXPECT_EQ(Windows::UnprotectData(Windows::ProtectData({}, nullptr, {}, nullptr, 0), {}, nullptr, 0),
            Bytes());
}

TEST_F(ProtectedSettings, TryUnprotectDataAnswersBytesThatDoNotOpenWithoutThrowing) {
  const Bytes data = {'d', 0, 'a'};
  const Bytes entropy = {1, 2, 3};
  const Bytes blob = Windows::ProtectData(data, nullptr, entropy, nullptr, 0);
  struct Case {
    Bytes in;
    Bytes entropy;
    bool opened;
    Bytes clear;  // afterwards
  };
  // Put into the output before each call. It must survive a failure, and for the empty data it
  // must be replaced by nothing.
  const Bytes before = {'x'};
  const Case cases[] = {
      {Bytes{'s', 'e', 's', 's'}, {}, false, before},  // no blob at all
      {blob, {}, false, before},                       // another entropy
      {Windows::ProtectData({}, nullptr, {}, nullptr, 0), {}, true, Bytes()},  // empty data
      {blob, entropy, true, data},
  };
  for (const Case& c : cases) {
    Bytes clear = before;
    // Starts as the opposite of what is expected, so the check below fails if the call never
    // assigns a result.
    bool opened = !c.opened;
    EXPECT_NO_THROW(opened = Windows::TryUnprotectData(c.in, c.entropy, nullptr, 0, clear));
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(clear, c.clear);
  }
}

TEST(LegacyObfuscationException, CarriesItsMessage) {
  const textobfuscator::LegacyObfuscationException error;
  // The checks use the copy, to show that the message and type name survive copying, as they must
  // when an exception is thrown by value.
  const textobfuscator::LegacyObfuscationException copy(error);
  EXPECT_EQ(StringOf(copy.Message()), "Impossible to obfuscate legacy obfusctaed password");
  EXPECT_STREQ(copy.TypeName(), "class textobfuscator::LegacyObfuscationException");
}
