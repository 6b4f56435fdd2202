// The server certificate fetch: the leaf certificate a TLS server presents,
// got without HTTP. A TCP connection is opened, a client handshake started
// with the server name sent for a DNS name, and the server's leaf captured as
// PEM text in the first certificate-verification callback, which refuses it;
// the handshake thus never completes and nothing is sent after it.
#pragma once

#include <chrono>
#include <string>

#include <openssl/types.h>

#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"
#include "base/threads/thread_local_ptr.h"

// The handshake ended without a certificate: the server closed the
// connection, spoke no TLS, sent no certificate, or stayed silent beyond the
// time limit.
class NoSSLCertificateFound : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoSSLCertificateFound")
};

// The time the connect, and then the handshake, may each take by default:
// the connect time-out of the HTTP client's fresh settings.
inline constexpr std::chrono::microseconds kCertificateFetchTimeLimit = std::chrono::seconds(10);

// The PEM text of the leaf certificate of the server at host and port. The
// port is used modulo 65536; a host in square brackets (an IPv6 literal) is
// taken without them; a name with non-ASCII characters is looked up and sent
// in its ASCII form (ASCIIHostName; HostNameNotConvertible when it has
// none). The connect and the handshake may each last up to
// timeLimit (zero or less: the default). Throws OpenSSLNotInitialized before
// any network activity when OpenSSL is not set up; the socket errors
// (SocketError 10060 when the connect does not complete in time) for name
// resolution and connection; OpenSSLError, SSL_new_Failed and
// SSL_set_fd_Failed when the TLS objects cannot be made; and
// NoSSLCertificateFound when no certificate was seen.
std::string GetServerCertificatePEM(const UTextRange<UTF8>& host, int port,
                                    std::chrono::microseconds timeLimit = kCertificateFetchTimeLimit);
// The same for a host in the ANSI code page.
std::string GetServerCertificatePEM(const std::string& host, int port,
                                    std::chrono::microseconds timeLimit = kCertificateFetchTimeLimit);

// Connects, runs the handshake and returns the captured PEM text, empty when
// no certificate was seen (also when the handshake ran out of time).
std::string HandshakeForCertificate(const std::string& host, int port,
                                    std::chrono::microseconds timeLimit);

// The verification callback of the fetch: writes the certificate the
// context checks as PEM text into the string FetchedCertificatePEM points
// at (a failure is ignored) and returns 0, so that the handshake ends there.
int CaptureLeafCertificate(int ok, X509_STORE_CTX* context);

// Per thread, the result string of the fetch running on it; not owned. Only
// followed during a handshake, and cleared when the fetch returns.
ThreadLocalPtr<std::string, DoNotDispose>& FetchedCertificatePEM();
