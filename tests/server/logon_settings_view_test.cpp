// The settings a login's request is made with: all from the one view of the
// hives that the login checked.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/registry/registry_value_access.h"
#include "http/ocsp_cache.h"
#include "server/logon.h"
#include "server/server_data_source.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"
#include "tests/win32/registry_test_support.h"
#include "tests/win32/temp_directory.h"
#include "win32/fault_injection.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

class LogonSettingsViewTest : public TestServerSuite<false> {
 protected:
  void TearDown() override { win32::ClearFaults(); }
  PrivateRegistry registry_;
};

}  // namespace

// The machine hive stops parsing right after the login's check has looked at
// it: the request is still made, with the OCSP hours the checked hive holds,
// never with their default (6) in place of a hive that no longer reads.
TEST_F(LogonSettingsViewTest, TheSendersSettingsComeFromTheCheckedHive) {
  const std::string key = "Software\\Quillon\\TessaryClient\\Settings\\Client\\"
                          "_VOQRelay_HTTPRequester_OCSPCacheHours";
  ASSERT_TRUE(Windows::SetRegistryString(win32::HKEY_LOCAL_MACHINE, Text(key), "value", "7"));
  ServerDataSource source(ServerConnectionParameters(
      Text(server_->Url("")), Text(""), Text(""), std::make_unique<SessionToken>(Text("token")),
      nullptr));
  OCSPCache::Instance().SetValidity(1);
  const std::string hive = registry_.MachineHive();
  // The first look is the check's; every later one finds a hive that breaks.
  std::function<void()> breakLater = [&] {
    WriteText(hive, "[HKEY_LOCAL_MACHINE\\Software\n");
    win32::InjectFaultAction(win32::FaultPoint::HiveLookup, breakLater);
  };
  win32::InjectFaultAction(win32::FaultPoint::HiveLookup,
                           [&] { win32::InjectFaultAction(win32::FaultPoint::HiveLookup, breakLater); });
  const std::size_t before = server_->Log().size();
  const LogonResult result = TryLogon(source, Text("/echo"), nullptr, false, false);
  win32::ClearFaults();
  EXPECT_EQ(server_->Log().size(), before + 1) << std::string(result.message.begin(), result.message.end());
  EXPECT_EQ(OCSPCache::Instance().Validity(), 7u);
}
