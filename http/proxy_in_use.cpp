#include "http/proxy_in_use.h"

#include <cstdint>
#include <string>
#include <string_view>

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
  const std::string lower = scheme + "_proxy";
  const std::string upper = Ascii::UpperCaseString(UTextRange<UTF8>(std::string_view(lower)));
  return IsSet(lower) || (scheme != "http" && IsSet(upper)) || IsSet("all_proxy") ||
         IsSet("ALL_PROXY");
}

std::string EnvironmentProxy(const UTextRange<UTF8>& url) {
  const std::string scheme = Scheme(std::string_view(url.begin(), url.Length()));
  if (scheme.empty()) return std::string();
  const std::string lower = scheme + "_proxy";
  std::string proxy = Value(lower);
  if (proxy.empty() && scheme != "http") {
    proxy = Value(Ascii::UpperCaseString(UTextRange<UTF8>(std::string_view(lower))));
  }
  if (proxy.empty()) proxy = Value("all_proxy");
  if (proxy.empty()) proxy = Value("ALL_PROXY");
  return proxy;
}
