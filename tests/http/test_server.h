// The project's test server (tests/server/test_server.py) run for a test,
// with its request log, and what the HTTP tests share: the test
// certificates, a temporary directory, the crypto set-up and SIGPIPE
// ignored, as in the program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/http/child_process.h"

// One request as the server logged it.
struct LoggedRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // in order received
  std::uint64_t bodySize = 0;
  std::string bodySha256;  // lower-case hexadecimal
  std::string body;        // the body when it was at most 64 KiB
  int clientPort = 0;      // the connection's port on the client's side

  // The values of the header, in any letter case.
  std::vector<std::string> Header(const std::string& name) const;
  // The header names in order.
  std::vector<std::string> HeaderNames() const;
};

// A fresh directory below the system's temporary directory, removed with
// everything in it at the end.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  const std::string& Path() const noexcept { return path_; }

 private:
  std::string path_;
};

class TestServer {
 public:
  // Starts the server, on TLS with the test certificates unless plain; the
  // canned answers are the JSON text of its --answers file.
  explicit TestServer(bool tls = true, const std::string& answers = "");
  ~TestServer();

  int Port() const noexcept { return port_; }
  // "https://127.0.0.1:<port>" + the path (http for a plain server).
  std::string Url(const std::string& pathAndQuery) const;
  // Every request logged so far.
  std::vector<LoggedRequest> Log() const;

 private:
  TemporaryDirectory directory_;
  std::unique_ptr<ChildProcess> process_;
  bool tls_;
  int port_ = 0;
};

// The variables libcurl takes proxies from (every <scheme>_proxy the tests
// use, all_proxy, no_proxy, in both cases) unset for the object's life, but
// for those given; their earlier values come back at its end.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::vector<std::pair<std::string, std::string>>& set = {});
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;
  ~ProxyEnvironment();

 private:
  std::vector<std::pair<std::string, std::unique_ptr<std::string>>> saved_;
};

// tests/server/connect_proxy.py on 127.0.0.1: an HTTP proxy that tunnels
// CONNECT requests to 127.0.0.1 at the port they name. Its further options
// are passed on as given; with --cert and --key it is a TLS proxy.
class LoopbackProxy {
 public:
  explicit LoopbackProxy(const std::vector<std::string>& options = {});
  // "http://127.0.0.1:<port>", https for a TLS proxy.
  std::string Url() const;
  // The request lines it received so far.
  std::vector<std::string> Requests() const;
  // The heads it received so far, each whole, its lines ended by LF.
  std::vector<std::string> Heads() const;

 private:
  TemporaryDirectory directory_;
  std::unique_ptr<ChildProcess> process_;
  bool tls_ = false;
  int port_ = 0;
};

// The directory of the test certificates (ca.pem, server.pem, server.key,
// other-ca.pem), made at build time.
std::string TestCertificateDirectory();
// The source tree's tests/server directory.
std::string TestServerDirectory();

// SHA-256 of the bytes as lower-case hexadecimal.
std::string Sha256Hex(const std::string& bytes);
// n bytes of the test server's pattern: byte i is i % 251.
std::string PatternBytes(std::size_t n);
// Sets OpenSSL up as the program does, once (mode 0, no FIPS).
void SetUpCryptoForTests();
