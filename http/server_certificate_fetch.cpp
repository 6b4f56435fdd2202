#include "http/server_certificate_fetch.h"

#include <algorithm>
#include <climits>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "base/errors/utf_conversions.h"
#include "base/strings/ascii.h"
#include "crypto/setup/crypto_setup.h"
#include "crypto/setup/ssl_connection.h"
#include "crypto/x509/x509_certificate.h"
#include "crypto/openssl/openssl_error_queue.h"
#include "http/connect_tcp.h"
#include "http/socket_errors.h"
#include "url/ascii_host_name.h"

namespace {

using Clock = std::chrono::steady_clock;

// The limit a fetch applies: the default for zero or less, and at most what
// a wait on a socket can take.
std::chrono::microseconds EffectiveLimit(std::chrono::microseconds limit) {
  if (limit <= std::chrono::microseconds::zero()) return kCertificateFetchTimeLimit;
  return std::min<std::chrono::microseconds>(limit, std::chrono::milliseconds(INT_MAX));
}

// The name to send as the server name (RFC 6066 section 3), as libcurl
// sends it on the login's own connection: the host when it is a DNS name,
// in ASCII lower case and without one final dot; empty for an IP literal,
// which is never sent.
std::string ServerNameIndication(const std::string& host) {
  if (host.find(':') != std::string::npos) return std::string();  // IPv6, perhaps with a zone
  std::string name = host;
  if (!name.empty() && name.back() == '.') name.pop_back();
  if (ASN1_OCTET_STRING* address = a2i_IPADDRESS(name.c_str())) {
    ASN1_OCTET_STRING_free(address);
    return std::string();
  }
  for (char& c : name) c = static_cast<char>(Ascii::LowerByte(static_cast<std::uint8_t>(c)));
  return name;
}

// Points this thread's FetchedCertificatePEM at a result for the life of a
// handshake and clears it afterwards.
class FetchedCertificateTarget {
 public:
  explicit FetchedCertificateTarget(std::string& result) : slot_(FetchedCertificatePEM()) {
    slot_.Reset(&result);
  }
  FetchedCertificateTarget(const FetchedCertificateTarget&) = delete;
  FetchedCertificateTarget& operator=(const FetchedCertificateTarget&) = delete;
  ~FetchedCertificateTarget() {
    try {
      slot_.Reset(nullptr);
    } catch (...) {
    }
  }

 private:
  ThreadLocalPtr<std::string, DoNotDispose>& slot_;
};

// Drives the handshake on the non-blocking socket until it ends (the
// verification callback refuses the server's certificate, the server fails
// it or closes) or the deadline passes. Its outcome lies in the captured
// text alone, so what each step queues in OpenSSL's error queue is dropped
// (SSL_get_error reads the queue, which must hold only this step's codes).
void RunHandshake(SSL* connection, win32::SOCKET socket, std::chrono::microseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  for (;;) {
    int reason = SSL_ERROR_NONE;
    {
      const OpenSSL::ErrorQueueScope scope;
      const int result = SSL_connect(connection);
      if (result == 1) break;
      reason = SSL_get_error(connection, result);
    }
    if (reason != SSL_ERROR_WANT_READ && reason != SSL_ERROR_WANT_WRITE) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    const int ready = win32::WaitForSocket(socket, reason == SSL_ERROR_WANT_WRITE,
                                           static_cast<win32::DWORD>(left));
    if (ready != 1) break;
  }
}

}  // namespace

ThreadLocalPtr<std::string, DoNotDispose>& FetchedCertificatePEM() {
  static ThreadLocalPtr<std::string, DoNotDispose> pointer;
  return pointer;
}

int CaptureLeafCertificate(int /*ok*/, X509_STORE_CTX* context) {
  const OpenSSL::ErrorQueueScope scope;
  if (context == nullptr) return 0;
  X509* certificate = X509_STORE_CTX_get0_cert(context);
  if (certificate == nullptr) return 0;
  try {
    if (std::string* result = FetchedCertificatePEM().Get()) *result = OpenSSL::X509ToPEM(certificate);
  } catch (...) {
    // A certificate that cannot be written leaves the result empty.
  }
  return 0;
}

std::string HandshakeForCertificate(const std::string& host, int port,
                                    std::chrono::microseconds timeLimit) {
  const std::chrono::microseconds limit = EffectiveLimit(timeLimit);
  // Released in the reverse order: the connection, the context, the socket.
  const SocketHandle socket = ConnectTCP(host, port, limit);
  OpenSSL::SSLContextPtr context;
  OpenSSL::NewSSLContext(context, TLS_client_method());
  const OpenSSL::SSLPtr connection = OpenSSL::NewSSL(context.Get());

  std::string result;
  const FetchedCertificateTarget target(result);
  SSL_set_verify(connection.Get(), SSL_VERIFY_PEER, &CaptureLeafCertificate);
  const std::string serverName = ServerNameIndication(host);
  // A name OpenSSL refuses (longer than 255 bytes) is not sent.
  if (!serverName.empty()) {
    const OpenSSL::ErrorQueueScope scope;
    SSL_set_tlsext_host_name(connection.Get(), serverName.c_str());
  }
  OpenSSL::SetSSLSocket(connection.Get(), socket.Get());
  CheckSocketResult(win32::SetSocketNonBlocking(socket.Get(), true));
  RunHandshake(connection.Get(), socket.Get(), limit);
  return result;
}

std::string GetServerCertificatePEM(const std::string& host, int port,
                                    std::chrono::microseconds timeLimit) {
  RequireOpenSSLInitialized();
  // Looked up and named to the server in its ASCII form.
  std::string bare =
      UTF8ToAnsiStdString(ASCIIHostName(UTextRange<UTF8>(std::string_view(host))).Text());
  // "[::1]" and "[::1" alike become the bare address.
  if (!bare.empty() && bare.front() == '[') {
    bare.erase(0, 1);
    if (!bare.empty() && bare.back() == ']') bare.pop_back();
  }
  std::string pem = HandshakeForCertificate(bare, port, timeLimit);
  if (pem.empty()) throw NoSSLCertificateFound();
  return pem;
}

std::string GetServerCertificatePEM(const UTextRange<UTF8>& host, int port,
                                    std::chrono::microseconds timeLimit) {
  return GetServerCertificatePEM(UTF8ToAnsiStdString(host), port, timeLimit);
}
