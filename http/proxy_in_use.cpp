#include "http/proxy_in_use.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/strings/ascii.h"
#include "base/strings/copied_ustring.h"
#include "base/system/environment_variable.h"

namespace {

// The URL's scheme in lower case, as libcurl names the variables after it;
// empty when the URL names none.
std::string Scheme(std::string_view url) {
  const std::size_t end = url.find("://");
  if (end == std::string_view::npos) return std::string();
  std::string scheme;
  for (const char c : url.substr(0, end)) {
    scheme += static_cast<char>(Ascii::LowerByte(static_cast<std::uint8_t>(c)));
  }
  return scheme;
}

// The variables libcurl reads for a URL of the scheme, in its order:
// <scheme>_proxy, <SCHEME>_PROXY (except HTTP_PROXY, which it does not
// read), all_proxy and ALL_PROXY.
std::vector<std::string> ProxyVariables(const std::string& scheme) {
  const std::string lower = scheme + "_proxy";
  std::vector<std::string> names{lower};
  if (scheme != "http") {
    names.push_back(Ascii::UpperCaseString(UTextRange<UTF8>(std::string_view(lower))));
  }
  names.insert(names.end(), {"all_proxy", "ALL_PROXY"});
  return names;
}

// The variable is set and not empty; one that cannot be read counts as set.
bool IsSet(const std::string& name) {
  try {
    CopiedUString<UTF8> value;
    return Windows::QueryEnvironmentVariable(value, UTextRange<UTF8>(std::string_view(name))) &&
           !value.IsEmpty();
  } catch (...) {
    return true;
  }
}

// The variable's value; empty when it is not set or cannot be read.
std::string Value(const std::string& name) {
  try {
    CopiedUString<UTF8> value;
    if (!Windows::QueryEnvironmentVariable(value, UTextRange<UTF8>(std::string_view(name)))) {
      return std::string();
    }
    return std::string(value.begin(), value.end());
  } catch (...) {
    return std::string();
  }
}

}  // namespace

bool MayGoThroughProxy(const UTextRange<UTF8>& url, bool proxyOptionSet) {
  if (proxyOptionSet) return true;
  const std::string scheme = Scheme(std::string_view(url.begin(), url.Length()));
  if (scheme.empty()) return true;
  const std::vector<std::string> names = ProxyVariables(scheme);
  return std::any_of(names.begin(), names.end(), IsSet);
}

std::string EnvironmentProxy(const UTextRange<UTF8>& url) {
  const std::string scheme = Scheme(std::string_view(url.begin(), url.Length()));
  if (scheme.empty()) return std::string();
  for (const std::string& name : ProxyVariables(scheme)) {
    std::string proxy = Value(name);
    if (!proxy.empty()) return proxy;
  }
  return std::string();
}
