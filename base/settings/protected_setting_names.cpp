/*
 * Answers whether a setting name belongs to a fixed table of names. The table is turned into a map
 * on the first call of Instance, and later calls share that map. The first name of each pair is
 * the key and the second is the value stored with it.
 */
#include "base/settings/protected_setting_names.h"

namespace {

// Each stored setting name with the second name it is also known by.
constexpr const char* kNames[][2] = {
    {"_VOQServer_Database_Password", "VOQServer_Database_Password"},
    {"_Tessary Server_ClientRegister_ProxyPass", "Proxy_Password"},
    {"_VOQRelay_Comm_KeyExchangePassword", "VOQRelay_Comm_KeyExchangePassword"},
    {"_VOQRelay_Comm_ClientCertUpdatePassword", "VOQRelay_Comm_ClientCertUpdatePassword"},
    {"_VOQClient_Comm_ProxyPass", "VOQClient_Comm_ProxyPass"},
    {"_VOQRelay_Diagnostics_Password", "VOQRelay_Diagnostics_Password"},
    {"_VOQClient_SecureRegistration", "_VOQClient_SecureRegistration"},
    {"EmailServerPassword", "EmailServerPassword"},
    {"EmailServerClientID", "EmailServerClientID"},
    {"EmailServerTenantID", "EmailServerTenantID"},
    {"EmailServerClientSecret", "EmailServerClientSecret"},
    {"EmailServerAccessToken", "EmailServerAccessToken"},
    {"EmailServerRefreshToken", "EmailServerRefreshToken"},
    {"EmailServerTokenAuthorizationURI", "EmailServerTokenAuthorizationURI"},
};

}  // namespace

const ProtectedSettingNames::Map& ProtectedSettingNames::Instance() {
  // Building the map in a lambda lets it be const from the moment it exists.
  static const Map names = [] {
    Map built;
    for (const auto& pair : kNames) {
      built.emplace(CopiedUString<UTF8>(pair[0]), CopiedUString<UTF8>(pair[1]));
    }
    return built;
  }();
  return names;
}

bool ProtectedSettingNames::Contains(const UTextRange<UTF8>& name) {
  const Map& names = Instance();
  // Only keys are searched: "_Tessary Server_ClientRegister_ProxyPass" is found, while its second
  // name "Proxy_Password" is not, as it is no key of its own.
  return names.find(CopiedUString<UTF8>(name)) != names.end();
}
