/*
 * Checks how a mode and the names of an application, module and variable are turned into a
 * registry location, and how numbers and text are read from that location with a fallback. Modes 0
 * and 1 use a value named after the variable below a product key, in the user root for 0 and the
 * machine root for 1. Modes 2 and 3 use the value "value" of a single flattened key among the
 * client settings. Tests that touch the registry create a PrivateRegistry first, store values
 * through the two helpers and then call the readers. The last test does the same for the
 * predefined settings.
 */
#include "base/registry/configuration_value.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/charset_conversion_result.h"
#include "base/registry/defined_configuration_values.h"
#include "base/registry/registry_value_access.h"
#include "tests/base/files/file_test_support.h"
#include "tests/win32/registry_test_support.h"
#include "win32/error_codes.h"
#include "win32/registry.h"

using namespace win32;

namespace {

// Ends in a backslash because callers append the flattened setting name directly, which makes each
// setting a key of its own.
constexpr char kClientSettings[] = "Software\\Quillon\\TessaryClient\\Settings\\Client\\";

// Stores a client setting's "value" as the setting store does.
void SetClientSetting(const std::string& name, const std::string& value) {
  // ASSERT_TRUE returns from this helper only, so after a failed write the calling test still runs
  // on to its own checks.
  ASSERT_TRUE(Windows::SetRegistryString(HKEY_LOCAL_MACHINE, Text(kClientSettings + name), "value",
                                         Text(value)));
}

// Creates the key if needed and stores the bytes unchanged under the given type. Despite the name,
// the tests also use it for REG_SZ and REG_QWORD. Numbers are given low byte first, so {5, 0, 0,
// 0} is 5.
void SetDword(HKEY root, const char16_t* path, const char16_t* name, DWORD type,
              std::vector<BYTE> data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace

TEST(ConfigurationLocation, DependsOnTheMode) {
  struct Case {
    int mode;
    const char* module;
    // When false, the function must return false and leave both output strings at "old".
    bool known;
    const char* keyPath;
    const char* valueName;
  };
  // An empty module drops its path separator in mode 0 but keeps both underscores in mode 2,
  // giving "_App__Var". The empty part therefore stays visible in a flattened name.
  const Case cases[] = {
      {0, "Mod", true, "Software\\Quillon\\App\\Mod", "Var"},
      {0, "", true, "Software\\Quillon\\App", "Var"},  // no trailing backslash
      {1, "Mod", true, "Software\\Quillon\\App\\Mod", "Var"},
      {2, "Mod", true, "Software\\Quillon\\TessaryClient\\Settings\\Client\\_App_Mod_Var", "value"},
      {2, "", true, "Software\\Quillon\\TessaryClient\\Settings\\Client\\_App__Var", "value"},
      {3, "Mod", true, "Software\\Quillon\\TessaryClient\\Settings\\Client\\__App_Mod_Var",
       "value"},
      {4, "Mod", false, "old", "old"},
      {-1, "Mod", false, "old", "old"},
  };
  for (const Case& c : cases) {
    // Preloaded so that a write to either output under an unknown mode is noticed.
    CopiedUString<UTF8> keyPath("old");
    CopiedUString<UTF8> valueName("old");
    EXPECT_EQ(
        GetConfigurationRegistryLocation(c.mode, "App", Text(c.module), "Var", keyPath, valueName),
        c.known)
        << c.mode;
    EXPECT_EQ(StringOf(keyPath), c.keyPath) << c.mode;
    EXPECT_EQ(StringOf(valueName), c.valueName) << c.mode;
  }
  // Braces in a name are text, not format variables.
  CopiedUString<UTF8> keyPath;
  CopiedUString<UTF8> valueName;
  ASSERT_TRUE(GetConfigurationRegistryLocation(2, "{app}", "{x}", "v", keyPath, valueName));
  EXPECT_EQ(StringOf(keyPath), std::string(kClientSettings) + "_{app}_{x}_v");
}

TEST(ConfigurationNumber, TakesOnlyAWholeDecimalNumeralFromTheClientSettings) {
  PrivateRegistry registry;
  struct Case {
    const char* stored;  // null: no setting
    std::uint32_t expected;
  };
  // 4294967295 is the largest 32-bit value. One more gives the fallback instead of wrapping to 0.
  // Leading zeros are accepted, while blanks, signs, a hex prefix, trailing letters and empty text
  // all give the fallback.
  const Case cases[] = {
      {"0", 0},           {"7", 7},     {"007", 7}, {"4294967295", 4294967295u},
      {"4294967296", 99},  // does not fit
      {" 7", 99},         {"7 ", 99},   {"+7", 99}, {"-1", 99},
      {"7a", 99},         {"0x10", 99}, {"", 99},   {nullptr, 99},
  };
  int index = 0;
  for (const Case& c : cases) {
    // Each case gets its own variable, so a value stored by an earlier case cannot answer for a
    // later one. The null case comes last as Var12 and really finds nothing.
    const std::string variable = "Var" + std::to_string(index++);
    if (c.stored != nullptr) SetClientSetting("_App_Mod_" + variable, c.stored);
    EXPECT_EQ(ConfigurationNumber(2, "App", "Mod", Text(variable), 99).value, c.expected)
        << (c.stored ? c.stored : "(none)");
  }

  // A deleted setting keeps only its effective date; a number stored as a
  // REG_DWORD is not a setting's text.
  ASSERT_TRUE(Windows::SetRegistryString(HKEY_LOCAL_MACHINE,
                                         Text(std::string(kClientSettings) + "_App_Mod_Deleted"),
                                         "effective date", "Mon, 01 Jan 2024 00:00:00 +0000"));
  // The key exists but has no "value" in it, which must count the same as no setting at all.
  EXPECT_EQ(ConfigurationNumber(2, "App", "Mod", "Deleted", 99).value, 99u);
  SetDword(HKEY_LOCAL_MACHINE, u"Software\\Quillon\\TessaryClient\\Settings\\Client\\_App_Mod_Dw",
           u"value", REG_DWORD, {5, 0, 0, 0});
  // The stored bytes spell 5, so a result of 5 would mean that the type had been ignored.
  EXPECT_EQ(ConfigurationNumber(2, "App", "Mod", "Dw", 99).value, 99u);

  // Mode 3 reads the key with two underscores, and only that one.
  SetClientSetting("__App_Mod_Three", "3");
  EXPECT_EQ(ConfigurationNumber(3, "App", "Mod", "Three", 99).value, 3u);
  // Mode 2 looks for "_App_Mod_Three", which was never written, so the fallback comes back.
  EXPECT_EQ(ConfigurationNumber(2, "App", "Mod", "Three", 99).value, 99u);
  // An unknown mode reads nothing.
  SetClientSetting("_App_Mod_Seven", "1");
  EXPECT_EQ(ConfigurationNumber(7, "App", "Mod", "Seven", 99).value, 99u);
  // Reading the same setting in mode 2 shows that it was there, so the fallback above came from
  // the mode alone.
  EXPECT_EQ(ConfigurationNumber(2, "App", "Mod", "Seven", 99).value, 1u);
}

TEST(ConfigurationNumber, ReadsADwordOfTheProductKeyInModesZeroAndOne) {
  PrivateRegistry registry;
  SetDword(HKEY_CURRENT_USER, u"Software\\Quillon\\App\\Mod", u"User", REG_DWORD, {1, 0, 0, 0});
  // All bits set is the largest unsigned value and must come back as a number, not as -1 or a sign
  // of failure.
  SetDword(HKEY_LOCAL_MACHINE, u"Software\\Quillon\\App\\Mod", u"Machine", REG_DWORD,
           {0xFF, 0xFF, 0xFF, 0xFF});
  SetDword(HKEY_CURRENT_USER, u"Software\\Quillon\\App", u"NoModule", REG_DWORD, {2, 0, 0, 0});
  // These four bytes are the text "5" with its terminator. The size matches a REG_DWORD, so only
  // the type can rule it out. Modes 0 and 1 do not parse numerals as mode 2 does.
  SetDword(HKEY_CURRENT_USER, u"Software\\Quillon\\App\\Mod", u"Text", REG_SZ, {'5', 0, 0, 0});
  SetDword(HKEY_CURRENT_USER, u"Software\\Quillon\\App\\Mod", u"Wide", REG_QWORD,
           {1, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    int mode;
    const char* module;
    const char* variable;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {0, "Mod", "User", 1},
      {1, "Mod", "User", 99},  // the other root
      {1, "Mod", "Machine", 0xFFFFFFFF},
      {0, "", "NoModule", 2},
      {0, "Mod", "Text", 99},  // not a REG_DWORD
      {0, "Mod", "Wide", 99},  // not 4 bytes
      {0, "Mod", "Absent", 99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfigurationNumber(c.mode, "App", Text(c.module), Text(c.variable), 99).value,
              c.expected)
        << c.mode << " " << c.variable;
  }
}

TEST(ConfigurationString, TakesAnyTextEvenAnEmptyOne) {
  PrivateRegistry registry;
  SetClientSetting("_App_Mod_Set", "t\xC3\xA9xt");
  // An empty text is a valid string setting and suppresses the default, whereas the number reader
  // falls back on one.
  SetClientSetting("_App_Mod_Empty", "");
  SetDword(HKEY_CURRENT_USER, u"Software\\Quillon\\App\\Mod", u"User", REG_SZ, {'u', 0, 0, 0});
  SetDword(HKEY_LOCAL_MACHINE, u"Software\\Quillon\\TessaryClient\\Settings\\Client\\_App_Mod_Dw",
           u"value", REG_DWORD, {5, 0, 0, 0});
  struct Case {
    int mode;
    const char* variable;
    const char* expected;
  };
  const Case cases[] = {
      {2, "Set", "t\xC3\xA9xt"}, {2, "Empty", ""}, {2, "Absent", "default"},
      {2, "Dw", "default"},      {0, "User", "u"}, {1, "User", "default"},
      {9, "Set", "default"},
  };
  for (const Case& c : cases) {
    // The object keeps the names and the mode it was built with beside the value, even when the
    // mode is unknown and the default was taken.
    const ConfigurationString value(c.mode, "App", "Mod", Text(c.variable), "default");
    EXPECT_EQ(StringOf(value.value), c.expected) << c.mode << " " << c.variable;
    EXPECT_EQ(StringOf(value.application), "App");
    EXPECT_EQ(StringOf(value.moduleName), "Mod");
    EXPECT_EQ(StringOf(value.variable), c.variable);
    EXPECT_EQ(value.mode, c.mode);
  }
}

TEST(ConfigurationString, ReportsTextThatIsNotUnicode) {
  PrivateRegistry registry;
  // Low byte first, 0x00 0xD8 is the unit 0xD800, a high surrogate with no low surrogate after it,
  // so it has no UTF-8 form.
  SetDword(HKEY_LOCAL_MACHINE, u"Software\\Quillon\\TessaryClient\\Settings\\Client\\_App_Mod_Bad",
           u"value", REG_SZ, {'a', 0, 0x00, 0xD8, 0, 0});  // an unpaired surrogate
  // Text that cannot be converted is thrown as an error, not hidden behind the default.
  EXPECT_THROW(ConfigurationString(2, "App", "Mod", "Bad", "d"), WindowsCharacterSetResult);
  EXPECT_THROW(ConfigurationNumber(2, "App", "Mod", "Bad", 1), WindowsCharacterSetResult);
  // The byte 0xFF cannot occur in UTF-8, so here it is the name that fails to convert. The next
  // check passes the same name with an unknown mode and gets the fallback without an exception.
  EXPECT_THROW(ConfigurationNumber(2, Text("\xFF"), "Mod", "Var", 1), WindowsCharacterSetResult);
  EXPECT_EQ(ConfigurationNumber(7, Text("\xFF"), "Mod", "Var", 1).value, 1u);  // nothing read
}

TEST(DefinedConfigurationValues, HaveTheirDefaultsUntilSet) {
  PrivateRegistry registry;
  EXPECT_EQ(ConfiguredPostBufferBytes(), 1048576u);
  EXPECT_EQ(ConfiguredOCSPCacheHours(), 6u);
  EXPECT_EQ(ConfiguredConnectTimeoutSeconds(), 10u);
  EXPECT_EQ(ConfiguredServerTimeoutSeconds(), 600u);
  // This default comes from the caller, so two different arguments are tried.
  EXPECT_EQ(ConfiguredServerConnectTimeoutSeconds(10), 10u);
  EXPECT_EQ(ConfiguredServerConnectTimeoutSeconds(25), 25u);
  EXPECT_EQ(StringOf(ConfiguredDeploymentEncodingName()), "");

  SetClientSetting("_HTTPRequestSender_PostBuffer_Bytes", "65536");
  SetClientSetting("_VOQRelay_HTTPRequester_OCSPCacheHours", "1");
  SetClientSetting("_HTTPRequestSender_Connect_TimeoutSeconds", "30");
  SetClientSetting("_VOQData_Comm_TimeoutSeconds", "120");
  SetClientSetting("_VOQData_Comm_ConnectTimeoutSeconds", "5");
  SetClientSetting("_VOQClient_DeploymentEncoding_IANAName", "windows-1252");
  EXPECT_EQ(ConfiguredPostBufferBytes(), 65536u);
  EXPECT_EQ(ConfiguredOCSPCacheHours(), 1u);
  EXPECT_EQ(ConfiguredConnectTimeoutSeconds(), 30u);
  EXPECT_EQ(ConfiguredServerTimeoutSeconds(), 120u);
  // The stored 5 takes precedence over the caller's 30.
  EXPECT_EQ(ConfiguredServerConnectTimeoutSeconds(30), 5u);
  EXPECT_EQ(StringOf(ConfiguredDeploymentEncodingName()), "windows-1252");
  // The first encoding setting is still stored, so this checks which of the two wins when both are
  // present.
  SetClientSetting("_VOQClient_KtdEncoding_IANAName", "UTF-8");  // read second, so it wins
  EXPECT_EQ(StringOf(ConfiguredDeploymentEncodingName()), "UTF-8");
}
