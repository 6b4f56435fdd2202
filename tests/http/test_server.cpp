/*
 * Runs the Python test server and proxy as child processes on the loopback address and reads back
 * what they logged. Each constructor passes file paths inside its own temporary directory on the
 * command line, then waits for a line with "PORT " that tells where the child listens, so URLs can
 * be built once construction is done. The log readers open those files anew on each call and turn
 * them into requests, lines or heads. The remaining helpers prepare the surroundings of a test:
 * proxy variables, certificate paths, hashes, byte patterns and the crypto set-up.
 */
#include "tests/http/test_server.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <openssl/evp.h>

#include "base/codecs/base64.h"
#include "base/json/json_access.h"
#include "base/json/json_reading.h"
#include "base/json/json_value.h"
#include "crypto/setup/crypto_setup.h"

namespace {

// Transfers write to sockets the peer may have closed; the program ignores
// SIGPIPE, and so does every test executable that links this file.
const bool kSigpipeIgnored = [] {
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char above 127 may become.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string StringOf(const SharingPtr<JSONValue>& value) {
  CopiedUString<UTF8> text;
  GetJSONStringValue(value, text);
  return std::string(text.begin(), text.end());
}

// The reference points into the object, so the parsed value must outlive its use. A missing key
// throws with its name rather than passing a null pointer on.
const SharingPtr<JSONValue>& Member(const JSONObject& object, const char* name) {
  const SharingPtr<JSONValue>* found = object.Find(name);
  if (found == nullptr) throw std::runtime_error(std::string("log entry without ") + name);
  return *found;
}

// Turns one line of the server's log into a request. A value of another JSON type than expected
// fails its dynamic_cast to a reference, which throws std::bad_cast.
LoggedRequest ParseEntry(const std::string& line) {
  const SharingPtr<JSONValue> value = ParseJSON(UTextRange<UTF8>(std::string_view(line)));
  const JSONObject& object = AsJSONObject(value);
  LoggedRequest request;
  request.method = StringOf(Member(object, "method"));
  request.path = StringOf(Member(object, "path"));
  const auto& headers = dynamic_cast<const JSONArray&>(*Member(object, "headers"));
  for (std::size_t i = 0; i < headers.Count(); ++i) {
    const auto& pair = dynamic_cast<const JSONArray&>(*headers[i]);
    // Each header is a name and value pair in an array, so repeated names and the order of arrival
    // are kept.
    request.headers.emplace_back(StringOf(pair[0]), StringOf(pair[1]));
  }
  request.bodySize = static_cast<std::uint64_t>(
      dynamic_cast<const JSONInteger&>(*Member(object, "body_size")).Value());
  request.bodySha256 = StringOf(Member(object, "body_sha256"));
  request.clientPort = static_cast<int>(
      dynamic_cast<const JSONInteger&>(*Member(object, "client_port")).Value());
  // This key is optional: without it the body stays empty, while the size and hash above still
  // describe what was received.
  if (const SharingPtr<JSONValue>* body = object.Find("body_b64")) {
    const std::string text = StringOf(*body);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::vector<std::uint8_t> bytes = Base64Decode(begin, begin + text.size());
    request.body.assign(bytes.begin(), bytes.end());
  }
  return request;
}

}  // namespace

// A header sent twice gives two values in the order received, and an absent one gives an empty
// vector. With "Accept: a" and "ACCEPT: b" logged, Header("accept") returns a, b.
std::vector<std::string> LoggedRequest::Header(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (Lower(key) == Lower(name)) values.push_back(value);
  }
  return values;
}

std::vector<std::string> LoggedRequest::HeaderNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "oxl-http-XXXXXX").string();
  // mkdtemp overwrites the six X in place, so it needs a writable buffer, and the pattern then
  // holds the name of the directory it made.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error code a failed removal is dropped; an exception leaving a destructor would end
  // the program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TestServer::TestServer(bool tls, const std::string& answers) : tls_(tls) {
  (void)kSigpipeIgnored;
  std::vector<std::string> arguments = {"python3", TestServerDirectory() + "/test_server.py",
                                        "--log", directory_.Path() + "/log.jsonl"};
  if (tls) {
    arguments.insert(arguments.end(), {"--cert", TestCertificateDirectory() + "/server.pem",
                                       "--key", TestCertificateDirectory() + "/server.key"});
  }
  if (!answers.empty()) {
    const std::string file = directory_.Path() + "/answers.json";
    // The temporary stream is closed at the end of this statement, so the answers are written out
    // before the server starts.
    std::ofstream(file) << answers;
    arguments.insert(arguments.end(), {"--answers", file});
  }
  process_ = std::make_unique<ChildProcess>(arguments);
  const std::string line = process_->ReadLineContaining("PORT ", 60);
  if (line.empty()) throw std::runtime_error("the test server did not start");
  // Skips the five characters of "PORT "; "PORT 40123" gives 40123.
  port_ = std::stoi(line.substr(line.find("PORT ") + 5));
}

// Members are destroyed in reverse order of declaration, so process_ goes before directory_
// deletes the files it was given.
TestServer::~TestServer() = default;

std::string TestServer::Url(const std::string& pathAndQuery) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
         pathAndQuery;
}

std::vector<LoggedRequest> TestServer::Log() const {
  std::vector<LoggedRequest> requests;
  std::ifstream log(directory_.Path() + "/log.jsonl");
  for (std::string line; std::getline(log, line);) {
    if (!line.empty()) requests.push_back(ParseEntry(line));
  }
  return requests;
}

ProxyEnvironment::ProxyEnvironment(const std::vector<std::pair<std::string, std::string>>& set) {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    const char* value = std::getenv(name);
    // The value is copied because getenv's pointer need not survive the unsetenv below. A null
    // pointer marks a variable that was not set, as distinct from one set to empty.
    saved_.emplace_back(name, value == nullptr ? nullptr : std::make_unique<std::string>(value));
    unsetenv(name);
  }
  // Comes after the loop, which would otherwise unset these again. Only the names listed above are
  // restored at the end, so the given ones should be among them.
  for (const auto& [name, value] : set) setenv(name.c_str(), value.c_str(), 1);
}

ProxyEnvironment::~ProxyEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value == nullptr) {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value->c_str(), 1);
    }
  }
}

LoopbackProxy::LoopbackProxy(const std::vector<std::string>& options)
    : tls_(std::find(options.begin(), options.end(), "--cert") != options.end()) {
  std::vector<std::string> arguments{"python3", TestServerDirectory() + "/connect_proxy.py",
                                     "--log", directory_.Path() + "/log", "--heads",
                                     directory_.Path() + "/heads"};
  // The caller's options follow the fixed ones; "--cert" among them is also what makes Url() say
  // https.
  arguments.insert(arguments.end(), options.begin(), options.end());
  process_ = std::make_unique<ChildProcess>(arguments);
  const std::string line = process_->ReadLineContaining("PORT ", 60);
  if (line.empty()) throw std::runtime_error("the test proxy did not start");
  port_ = std::stoi(line.substr(line.find("PORT ") + 5));
}

std::string LoopbackProxy::Url() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LoopbackProxy::Requests() const {
  std::vector<std::string> lines;
  std::ifstream log(directory_.Path() + "/log");
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

// Splits the file into heads at blank lines. "CONNECT a:1 HTTP/1.1", "Host: a" and a blank line
// give one string of two lines; further blank lines add nothing, and a last head without its blank
// line is left out.
std::vector<std::string> LoopbackProxy::Heads() const {
  std::vector<std::string> heads;
  std::ifstream log(directory_.Path() + "/heads");
  std::string head;
  for (std::string line; std::getline(log, line);) {
    // getline removes only the LF, so the CR of a CRLF ending goes here; otherwise a blank line
    // would not look empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      head += line + "\n";
    } else if (!head.empty()) {
      heads.push_back(head);
      head.clear();
    }
  }
  return heads;
}

std::string TestCertificateDirectory() { return OXL_TEST_CERT_DIR; }

std::string TestServerDirectory() { return OXL_TEST_SERVER_DIR; }

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // The high four bits come first: the byte 0xA7 becomes "a7", and the 32 bytes of SHA-256
    // become 64 characters.
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

std::string PatternBytes(std::size_t n) {
  std::string bytes(n, '\0');
  // The pattern repeats every 251 bytes, so it shifts against blocks of 256: byte 0 is 0, byte 256
  // is 5.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

void SetUpCryptoForTests() {
  if (!IsCryptoSetUp()) SetUpCrypto(0, nullptr, false);
}
