#include "cli/client_context.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/charsets/charset_names.h"
#include "tests/cli/cli_test_support.h"

namespace {

std::string SettingSection(const std::string& name, const std::string& value) {
  return "[HKEY_LOCAL_MACHINE\\Software\\Quillon\\TessaryClient\\Settings\\Client\\" + name +
         "]\n\"value\"=\"" + value + "\"\n";
}

class ClientContextTest : public CLITest {
 protected:
  void WriteHive(const std::string& text) {
    std::filesystem::create_directories(
        std::filesystem::path(Registry().MachineHive()).parent_path());
    WriteText(Registry().MachineHive(), text);
  }
  void SetFipsMode(const std::string& value) {
    WriteHive(SettingSection("_VOQClient_Cryptography_FipsMode", value));
  }
  // A masthead file that exists; the masthead asks for no FIPS and names no
  // character set.
  FileLocation ExistingMasthead() const {
    WriteText(Directory().Path("ActionSite.tkzp"), "");
    return FileLocation(U8(Directory().Path("ActionSite.tkzp")));
  }
  FileLocation MissingMasthead() const {
    return FileLocation(U8(Directory().Path("missing/ActionSite.tkzp")));
  }
};

TEST_F(ClientContextTest, NoAgentAndNoSettings) {
  EXPECT_EQ(DeploymentEncodingName(nullptr), DefaultCharsetName());
  EXPECT_EQ(DecideFIPSMode(MissingMasthead()), 0);
  EXPECT_EQ(DecideFIPSMode(ExistingMasthead()), 0);
}

TEST_F(ClientContextTest, TheFipsSettingDecides) {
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
    EXPECT_EQ(DecideFIPSMode(c.mastheadExists ? ExistingMasthead() : MissingMasthead()), c.mode)
        << c.setting << " " << c.mastheadExists;
  }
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
  EXPECT_EQ(DeploymentEncodingName(std::make_unique<FileLocation>(ExistingMasthead())), "utf-8");
  WriteHive(SettingSection("_VOQClient_DeploymentEncoding_IANAName", "utf-8") +
            SettingSection("_VOQClient_KtdEncoding_IANAName", "windows-1252"));
  EXPECT_EQ(DeploymentEncodingName(std::make_unique<FileLocation>(ExistingMasthead())),
            "windows-1252");
  EXPECT_EQ(DeploymentEncodingName(nullptr), "windows-1252");
}

}  // namespace
