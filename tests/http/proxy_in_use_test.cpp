/*
 * Runs tables of URLs and environment variables through two questions about libcurl's proxy
 * choice: whether a request may go through a proxy at all, and which proxy text the environment
 * gives. Each row sets up its own variables, makes one call and compares the answer, with the
 * row's inputs printed on failure. The two answers differ on purpose for a URL without a scheme:
 * the first counts it as proxied, the second finds no proxy text.
 */
#include "http/proxy_in_use.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/http/test_server.h"

namespace {

// The variables libcurl would take a proxy from for each scheme, and what
// leaves the decision unsure: then the request counts as proxied.
TEST(MayGoThroughProxy, WhenAVariableLibcurlReadsForTheSchemeIsSet) {
  const struct {
    const char* url;
    bool proxyOptionSet;
    // Name and value pairs. An empty value is a case of its own: the variable is there but names
    // no proxy, so it counts like an absent one.
    std::vector<std::pair<std::string, std::string>> environment;
    // True also when a proxy is merely possible: the row with no_proxy set to "*" still expects
    // true, so an exemption never turns the answer to false.
    bool proxied;
  } cases[] = {
      {"https://server.test/", false, {}, false},
      {"https://server.test/", true, {}, true},  // a proxy set on the handle
      {"https://server.test/", false, {{"https_proxy", "http://p:3128"}}, true},
      {"HTTPS://server.test/", false, {{"https_proxy", "http://p:3128"}}, true},
      {"https://server.test/", false, {{"HTTPS_PROXY", "http://p:3128"}}, true},
      {"https://server.test/", false, {{"all_proxy", "socks5://p"}}, true},
      {"https://server.test/", false, {{"ALL_PROXY", "socks5://p"}}, true},
      {"http://server.test/", false, {{"http_proxy", "http://p:3128"}}, true},
      {"https://server.test/", false, {{"https_proxy", "http://p"}, {"no_proxy", "*"}}, true},
      {"server.test", false, {}, true},  // no scheme: libcurl guesses one
      // Variables libcurl does not read for the scheme, or set empty.
      {"http://server.test/", false, {{"HTTP_PROXY", "http://p:3128"}}, false},
      {"http://server.test/", false, {{"https_proxy", "http://p"}, {"HTTPS_PROXY", "http://p"}}, false},
      {"https://server.test/", false, {{"http_proxy", "http://p"}, {"HTTP_PROXY", "http://p"}}, false},
      {"https://server.test/", false, {{"https_proxy", ""}, {"all_proxy", ""}, {"ALL_PROXY", ""}}, false},
      {"https://server.test/", false, {{"no_proxy", "server.test"}}, false},
  };
  for (const auto& c : cases) {
    // Needs a name: a temporary would be destroyed at the end of this statement, before the call
    // below reads the variables.
    const ProxyEnvironment environment(c.environment);
    EXPECT_EQ(MayGoThroughProxy(UTextRange<UTF8>(c.url), c.proxyOptionSet), c.proxied)
        << c.url << " " << c.proxyOptionSet << " " << testing::PrintToString(c.environment);
  }
}

// The proxy text libcurl takes, in the order it reads the variables.
TEST(EnvironmentProxy, TheVariableLibcurlTakes) {
  const struct {
    const char* url;
    std::vector<std::pair<std::string, std::string>> environment;
    const char* proxy;
  } cases[] = {
      {"https://server.test/", {}, ""},
      {"https://server.test/", {{"https_proxy", "http://a"}, {"HTTPS_PROXY", "http://b"}}, "http://a"},
      {"https://server.test/", {{"https_proxy", ""}, {"HTTPS_PROXY", "http://b"}}, "http://b"},
      {"https://server.test/", {{"HTTPS_PROXY", "http://b"}, {"all_proxy", "http://c"}}, "http://b"},
      {"https://server.test/", {{"all_proxy", "http://c"}, {"ALL_PROXY", "http://d"}}, "http://c"},
      {"https://server.test/", {{"ALL_PROXY", "http://u:p@d"}}, "http://u:p@d"},
      {"https://server.test/", {{"http_proxy", "http://e"}}, ""},
      {"http://server.test/", {{"HTTP_PROXY", "http://f"}}, ""},  // never read
      {"http://server.test/", {{"http_proxy", "http://e"}}, "http://e"},
      {"server.test", {{"all_proxy", "http://c"}}, ""},
  };
  for (const auto& c : cases) {
    const ProxyEnvironment environment(c.environment);
    EXPECT_EQ(EnvironmentProxy(UTextRange<UTF8>(c.url)), c.proxy)
        << c.url << " " << testing::PrintToString(c.environment);
  }
}

}  // namespace
