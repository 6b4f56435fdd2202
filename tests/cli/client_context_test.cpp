/*
 * Checks how the client picks the deployment's character set and the FIPS mode from registry
 * settings and the agent's masthead. The fixture writes settings as text into the private machine
 * hive and mastheads as files in the private directory; the tests then call the deciding functions
 * and compare results. A hive write must come before the call it should affect. For FIPS, a
 * setting of required or none outranks the masthead; for the character set, the masthead outranks
 * the settings.
 */
#include "cli/client_context.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/charsets/charset_names.h"
#include "tests/cli/cli_test_support.h"

namespace {

// Each setting has a key of its own, and the closing newline lets sections be joined with +. Name
// and value go in unescaped, so they must hold no quote or backslash.
std::string SettingSection(const std::string& name, const std::string& value) {
  return "[HKEY_LOCAL_MACHINE\\Software\\Quillon\\TessaryClient\\Settings\\Client\\" + name +
         "]\n\"value\"=\"" + value + "\"\n";
}

class ClientContextTest : public CLITest {
 protected:
  // Replaces the whole hive: settings that must hold together go in one call, and empty text
  // clears them all.
  void WriteHive(const std::string& text) {
    std::filesystem::create_directories(
        std::filesystem::path(Registry().MachineHive()).parent_path());
    WriteText(Registry().MachineHive(), text);
  }
  void SetFipsMode(const std::string& value) {
    WriteHive(SettingSection("_VOQClient_Cryptography_FipsMode", value));
  }
  // The agent's masthead: a generated one, changed by the replacements (the
  // reads at start-up check no signature).
  FileLocation AgentMasthead(const std::string& generated,
                             const std::vector<std::pair<std::string, std::string>>& changes = {})
      const {
    std::string text = ReadText(std::string(OXL_TEST_PKI_DIR) + "/mastheads/" + generated);
    for (const auto& [from, to] : changes) {
      // Only the first match is replaced. EXPECT lets the function go on to return a value, so the
      // check below keeps npos away from replace, which would throw.
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    // The file name is fixed, so a second masthead in one test overwrites the first.
    WriteText(Directory().Path("ActionSite.tkzp"), text);
    return FileLocation(U8(Directory().Path("ActionSite.tkzp")));
  }
  // A masthead that asks for no FIPS and names the KTD character set
  // windows-1252.
  FileLocation ExistingMasthead() const { return AgentMasthead("good-sha256.tkzp"); }
  // The same without a KTD character set.
  FileLocation MastheadWithoutCharset() const {
    return AgentMasthead("good-sha256.tkzp", {{"X-VOQ-KTD-Charset: windows-1252", "X-Other: x"}});
  }
  FileLocation MissingMasthead() const {
    return FileLocation(U8(Directory().Path("missing/ActionSite.tkzp")));
  }
};

// Verified masthead headers that ask for the FIPS level (0: none).
MastheadHeaderSet HeadersAskingFor(int level) {
  MastheadHeaderSet headers;
  headers.requireFIPS = level == 1;
  headers.requireFIPS1403Approved = level == 2;
  headers.requireFIPS1403Strict = level == 3;
  return headers;
}

TEST_F(ClientContextTest, NoAgentAndNoSettings) {
  EXPECT_EQ(DeploymentEncodingName(nullptr), DefaultCharsetName());
  const MastheadHeaderSet none = HeadersAskingFor(0);
  EXPECT_EQ(DecideFIPSMode(nullptr), 0);
  EXPECT_EQ(DecideFIPSMode(&none), 0);
}

TEST_F(ClientContextTest, TheFipsSettingDecides) {
  const MastheadHeaderSet none = HeadersAskingFor(0);
  const struct {
    const char* setting;
    bool mastheadExists;
    int mode;
  } cases[] = {
      {"REQUIRED", false, 2},  {"required", true, 2}, {"Required", false, 2},
      {"None", false, 0},      // a missing masthead counts as requiring FIPS
      {"none", true, 0},       {"", false, 0},        {"maybe", false, 0},
      {"maybe", true, 0},      // the masthead asks for nothing
  };
  for (const auto& c : cases) {
    SetFipsMode(c.setting);
    EXPECT_EQ(DecideFIPSMode(c.mastheadExists ? &none : nullptr), c.mode)
        << c.setting << " " << c.mastheadExists;
  }
  // These numbers are not the modes above: required gives 0 here but mode 2 there. The argument
  // matters only when the setting is neither required nor none: true gives 2, false 3.
  SetFipsMode("required");
  EXPECT_EQ(FipsModeSetting(false), 0);
  SetFipsMode("NONE");
  EXPECT_EQ(FipsModeSetting(true), 1);
  SetFipsMode("other");
  EXPECT_EQ(FipsModeSetting(true), 2);
  EXPECT_EQ(FipsModeSetting(false), 3);
  WriteHive("");
  EXPECT_EQ(FipsModeSetting(true), 2);
}

TEST_F(ClientContextTest, EncodingSettingsWhenTheMastheadNamesNone) {
  WriteHive(SettingSection("_VOQClient_DeploymentEncoding_IANAName", "utf-8"));
  EXPECT_EQ(DeploymentEncodingName(std::make_unique<FileLocation>(MastheadWithoutCharset())),
            "utf-8");
  WriteHive(SettingSection("_VOQClient_DeploymentEncoding_IANAName", "utf-8") +
            SettingSection("_VOQClient_KtdEncoding_IANAName", "iso-8859-2"));
  EXPECT_EQ(DeploymentEncodingName(std::make_unique<FileLocation>(MastheadWithoutCharset())),
            "iso-8859-2");
  // The settings apply without an agent too.
  EXPECT_EQ(DeploymentEncodingName(nullptr), "iso-8859-2");
}

TEST_F(ClientContextTest, TheMastheadsCharsetWinsOverTheSettings) {
  // This is the stronger of the two encoding settings, yet the masthead's windows-1252 still wins.
  WriteHive(SettingSection("_VOQClient_KtdEncoding_IANAName", "iso-8859-2"));
  EXPECT_EQ(DeploymentEncodingName(std::make_unique<FileLocation>(ExistingMasthead())),
            "windows-1252");
}

TEST_F(ClientContextTest, TheMastheadsFipsHeadersWithoutASetting) {
  const struct {
    const char* what;
    int level;  // the header the masthead sets
    int mode;
  } rows[] = {
      {"approved", 2, 2},
      {"strict", 3, 3},
      {"plain FIPS", 1, 1},
  };
  for (const auto& row : rows) {
    const MastheadHeaderSet masthead = HeadersAskingFor(row.level);
    EXPECT_EQ(DecideFIPSMode(&masthead), row.mode) << row.what;
    SetFipsMode("REQUIRED");
    // The setting replaces the masthead's level in both directions: 1 rises to 2 and 3 drops to 2.
    EXPECT_EQ(DecideFIPSMode(&masthead), 2) << row.what;
    SetFipsMode("None");
    EXPECT_EQ(DecideFIPSMode(&masthead), 0) << row.what;
    // Cleared so that the next row's first check sees the masthead alone.
    WriteHive("");
  }
}

TEST_F(ClientContextTest, AnUnreadableMastheadGivesNoCharset) {
  WriteText(Directory().Path("ActionSite.tkzp"), "Subject: not a masthead\r\n\r\n");
  const FileLocation masthead(U8(Directory().Path("ActionSite.tkzp")));
  EXPECT_EQ(DeploymentEncodingName(std::make_unique<FileLocation>(masthead)), DefaultCharsetName());
}

}  // namespace
