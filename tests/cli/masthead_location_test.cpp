/*
 * Checks how the masthead's path is derived from the StoragePath value in the machine registry
 * hive. A case writes the hive as text and then asks for the location, so repeated lookups must
 * follow the file's current content. GetMastheadLocation throws when a piece is missing, while
 * QueryMastheadLocation returns false for an absent hive or key and throws for a key it cannot
 * use.
 */
#include "cli/masthead_location.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "base/registry/registry_value.h"
#include "tests/cli/cli_test_support.h"

namespace {

// Ends with its own newline so that a value line can be appended directly.
constexpr const char* kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon\\TessaryClient\\GlobalOptions]\n";

class MastheadLocationTest : public CLITest {
 protected:
  // The machine hive holding the given text.
  void WriteHive(const std::string& text) {
    // Tests start without a hive, and a file cannot be created in a directory that does not exist.
    std::filesystem::create_directories(std::filesystem::path(Registry().MachineHive()).parent_path());
    WriteText(Registry().MachineHive(), text);
  }
};

TEST_F(MastheadLocationTest, StoragePathJoinedWithTheFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/agent", "/opt/agent/ActionSite.tkzp"},
      {"/opt/agent/", "/opt/agent/ActionSite.tkzp"},  // one separator only
      {"C:\\\\Agent\\\\", "C:\\Agent/ActionSite.tkzp"},
      {"/var/agent storage/caf\xC3\xA9", "/var/agent storage/caf\xC3\xA9/ActionSite.tkzp"},
  };
  for (const auto& [stored, location] : cases) {
    WriteHive(std::string(kKey) + "\"StoragePath\"=\"" + stored + "\"\n");
    EXPECT_EQ(Str(GetMastheadLocation().TextRange()), location) << stored;
  }
}

TEST_F(MastheadLocationTest, QueryAnswersNoAgentWithoutThrowing) {
  FileLocation location(UTextRange<UTF8>("/before"));
  EXPECT_FALSE(QueryMastheadLocation(location));  // no hive at all
  WriteHive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon]\n");
  EXPECT_FALSE(QueryMastheadLocation(location));  // no key
  // A false answer leaves the caller's location untouched.
  EXPECT_EQ(Str(location.TextRange()), "/before");
  // A key that is there but unusable is no absent agent.
  WriteHive(std::string(kKey) + "\"Other\"=\"x\"\n");
  EXPECT_THROW(QueryMastheadLocation(location), Windows::Error);
  WriteHive(std::string(kKey) + "\"StoragePath\"=\"\"\n");
  EXPECT_THROW(QueryMastheadLocation(location), UnknownMastheadLocation);
  WriteHive(std::string(kKey) + "\"StoragePath\"=\"/opt/agent\"\n");
  EXPECT_TRUE(QueryMastheadLocation(location));
  EXPECT_EQ(Str(location.TextRange()), "/opt/agent/ActionSite.tkzp");
}

TEST_F(MastheadLocationTest, EachMissingPieceHasItsError) {
  EXPECT_THROW(GetMastheadLocation(), Windows::Error);  // no hive at all
  WriteHive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillon]\n");
  EXPECT_THROW(GetMastheadLocation(), Windows::Error);  // no key
  WriteHive(std::string(kKey) + "\"Other\"=\"x\"\n");
  EXPECT_THROW(GetMastheadLocation(), Windows::Error);  // no value
  WriteHive(std::string(kKey) + "\"StoragePath\"=\"\"\n");
  EXPECT_THROW(GetMastheadLocation(), UnknownMastheadLocation);
  // Type 1 with no bytes is a string value without even a terminator; it has its own error, apart
  // from the one for the quoted empty string above.
  WriteHive(std::string(kKey) + "\"StoragePath\"=hex(1):\n");
  EXPECT_THROW(GetMastheadLocation(), Windows::RegistryValueIsEmpty);
  WriteHive(std::string(kKey) + "\"StoragePath\"=dword:00000001\n");
  EXPECT_THROW(GetMastheadLocation(), Windows::WrongRegistryType);
  EXPECT_STREQ(UnknownMastheadLocation().what(), "class UnknownMastheadLocation");
}

}  // namespace
