// Reads of the environment inside the libraries, out of reach of the
// environment lock (glibc's newlocale reading LOCPATH, OpenSSL's store
// lookups reading SSL_CERT_FILE and SSL_CERT_DIR, libcurl reading its proxy
// variables at each transfer), against a thread that adds and removes
// variables through the layer; and a value set through the layer reaching
// each library.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/x509/certificate_trusted_for_host.h"
#include "crypto/x509/x509_certificate.h"
#include "http/http_request_sender.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"
#include "tests/win32/registry_test_support.h"
#include "win32/environment.h"
#include "win32/locale_info.h"
#include "win32/time_zone.h"

namespace {

constexpr int kNames = 1000;  // added in each pass
constexpr int kThreads = 3;   // readers of each kind

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string NameOf(int i) { return Wide("OXL_TEST_GROWN_" + std::to_string(i)); }

// Runs `write` while kThreads threads run each of the reads again and again,
// until the writer is done and at least once; the reads that failed (or
// threw).
int FailedReadsWhileWriting(const std::vector<std::function<bool()>>& reads,
                            const std::function<void()>& write) {
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> readers;
  for (const auto& read : reads) {
    for (int i = 0; i < kThreads; ++i) {
      readers.emplace_back([&] {
        do {
          bool good = false;
          try {
            good = read();
          } catch (...) {
          }
          if (!good) ++failures;
        } while (!done.load());
      });
    }
  }
  write();
  done = true;
  for (std::thread& reader : readers) reader.join();
  return failures.load();
}

OpenSSL::X509Ptr TestCertificate(const char* file) {
  OpenSSL::X509Ptr x509;
  const std::string path = TestCertificateDirectory() + "/" + file;
  OpenSSL::ReadPEMCertificateFile(x509, FileLocation(UTextRange<UTF8>(std::string_view(path))));
  return x509;
}

class EnvironmentReaders : public TestServerSuite<> {};

TEST_F(EnvironmentReaders, ReadInsideTheLibrariesWhileAnotherThreadAddsVariables) {
  const ProxyEnvironment noProxy;  // the GET goes straight to the server
  const std::string ca = TestCertificateDirectory() + "/ca.pem";
  const ScopedEnvironment file("SSL_CERT_FILE", ca.c_str());
  const OpenSSL::X509Ptr leaf = TestCertificate("server.pem");
  const auto settings = TrustingSettings();
  const struct {
    const char* reader;
    std::function<bool()> read;
  } rows[] = {
      {"the user locale loaded afresh (newlocale)",
       [] {
         win32::SetUserLocaleName(nullptr);
         win32::WCHAR decimal[8];
         return win32::GetLocaleInfoW(win32::LOCALE_USER_DEFAULT, win32::LOCALE_SDECIMAL, decimal, 8) > 0;
       }},
      {"the system store's trust for a host (OpenSSL's lookups)",
       [&] {
         return Windows::IsCertificateTrustedForHost(leaf.Get(), nullptr, UTextRange<UTF8>("127.0.0.1"), 2);
       }},
      {"a GET (libcurl's proxy variables)",
       [&] {
         HTTPRequestSender sender(*settings);
         return Exchange(sender, HTTPMethod::GET, server_->Url("/echo")).status == 200;
       }},
  };
  // Each pass adds names never set before, so that the array of variables
  // must grow beyond any size it had; the last one removes them all.
  int added = 0;
  const auto add = [&added] {
    for (const int end = added + kNames; added < end; ++added) {
      EXPECT_TRUE(win32::SetEnvironmentVariableW(NameOf(added).c_str(), u"grown")) << added;
    }
  };
  std::vector<std::function<bool()>> all;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reader);
    ASSERT_TRUE(row.read());
    EXPECT_EQ(FailedReadsWhileWriting({row.read}, add), 0);
    all.push_back(row.read);
  }
  EXPECT_EQ(FailedReadsWhileWriting(all,
                                    [&added] {
                                      for (int i = 0; i < added; ++i) {
                                        EXPECT_TRUE(win32::SetEnvironmentVariableW(NameOf(i).c_str(), nullptr));
                                      }
                                    }),
            0);
  std::string value;
  EXPECT_FALSE(win32::ReadEnvironmentVariable("OXL_TEST_GROWN_0", value));
}

// What a variable set through the layer changes in each library, value by
// value: libcurl routes the next request through the proxy it names,
// glibc's time zone follows TZ, OpenSSL's store loads SSL_CERT_FILE.
TEST_F(EnvironmentReaders, ValuesSetThroughTheLayerReachTheLibraries) {
  const ProxyEnvironment noProxy;
  const ScopedEnvironment zone("TZ", nullptr);
  const ScopedEnvironment file("SSL_CERT_FILE", nullptr);
  const ScopedEnvironment folder("SSL_CERT_DIR", "/nonexistent");
  LoopbackProxy proxy;
  const OpenSSL::X509Ptr leaf = TestCertificate("server.pem");
  const auto settings = TrustingSettings();
  const auto route = [&] {
    const std::size_t tunnels = proxy.Requests().size();
    HTTPRequestSender sender(*settings);
    if (Exchange(sender, HTTPMethod::GET, server_->Url("/echo")).status != 200) return std::string("failed");
    return std::string(proxy.Requests().size() > tunnels ? "through the proxy" : "straight");
  };
  const auto bias = [] {
    win32::TIME_ZONE_INFORMATION information{};
    if (win32::GetTimeZoneInformation(&information) == win32::TIME_ZONE_ID_INVALID) return std::string("failed");
    return std::to_string(information.Bias);
  };
  const auto trust = [&] {
    return std::string(Windows::IsCertificateTrustedForHost(leaf.Get(), nullptr, UTextRange<UTF8>("127.0.0.1"), 2)
                           ? "trusted"
                           : "not trusted");
  };
  const std::string proxyUrl = proxy.Url();
  const std::string ca = TestCertificateDirectory() + "/ca.pem";
  const std::string otherCa = TestCertificateDirectory() + "/other-ca.pem";
  const struct {
    const char* name;
    const char* value;  // null: removed
    std::function<std::string()> seen;
    const char* expected;
  } rows[] = {
      {"https_proxy", proxyUrl.c_str(), route, "through the proxy"},
      {"https_proxy", "", route, "straight"},
      {"https_proxy", proxyUrl.c_str(), route, "through the proxy"},
      {"https_proxy", nullptr, route, "straight"},
      {"TZ", "XST-5:30", bias, "-330"},
      {"TZ", "YST3", bias, "180"},
      {"SSL_CERT_FILE", ca.c_str(), trust, "trusted"},
      {"SSL_CERT_FILE", otherCa.c_str(), trust, "not trusted"},
      {"SSL_CERT_FILE", ca.c_str(), trust, "trusted"},
      {"SSL_CERT_FILE", nullptr, trust, "not trusted"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.value ? std::string("=") + row.value : " removed"));
    const std::u16string name = Wide(row.name);
    const std::u16string value = Wide(row.value ? row.value : "");
    ASSERT_TRUE(win32::SetEnvironmentVariableW(name.c_str(), row.value ? value.c_str() : nullptr));
    EXPECT_EQ(row.seen(), row.expected);
  }
}

}  // namespace
