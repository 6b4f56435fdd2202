// HTTPRequestSettings: the plain record that configures one
// HTTPRequestSender. Its owner fills it; the sender only reads it, through a
// pointer it keeps for its whole life, so the record must outlive the sender.
// The record owns its strings, m_caFile and m_noSignal; every other pointer
// belongs to whoever filled it and must outlive the record.
#pragma once

#include <cstdint>
#include <memory>

#include <openssl/types.h>

#include "base/strings/copied_ustring.h"
#include "base/pipeline/interruptor.h"
#include "base/pipeline/progress_receiver.h"
#include "base/files/file_location.h"

// Decides on the server's certificate chain: true accepts it.
using HTTPVerifyCallback = bool (*)(X509_STORE_CTX* storeContext, void* context);

struct HTTPDownloadThrottle {
  std::int64_t m_bytesPerSecond = 0;  // 0: none
  CopiedUString<UTF8> m_throttleGroup;
  bool m_dynamicEnabled = false;
  std::int64_t m_dynamicMaxBytesPerSecond = 0;
  std::int64_t m_dynamicMinBytesPerSecond = 0;
  std::uint8_t m_dynamicPercentage = 0;
};

struct HTTPCredentials {
  CopiedUString<UTF8> m_user;
  CopiedUString<UTF8> m_password;
};

// The connect time-out of fresh settings in microseconds: the configuration
// number HTTPRequestSender/Connect/TimeoutSeconds (mode 2, default 10 s).
std::int64_t DefaultConnectTimeout();

struct HTTPRequestSettings {
  HTTPRequestSettings();
  HTTPRequestSettings(const HTTPRequestSettings&) = delete;
  HTTPRequestSettings& operator=(const HTTPRequestSettings&) = delete;
  ~HTTPRequestSettings();

  CopiedUString<UTF8> m_userAgent;     // empty: no User-Agent
  bool m_keepProxyConnection = false;  // false with a proxy: "Connection: close"
  std::int64_t m_connectTimeout;       // microseconds
  std::int64_t m_idleTimeout = 30000000;  // microseconds without activity; 0: no limit
  // Microseconds for a whole request, connect and redirects included, after
  // which it fails with libcurl's error 28 however busy it is; 0: no limit.
  std::int64_t m_totalTimeout = 0;
  CopiedUString<UTF8> m_range;         // "first-last"; empty: the whole resource
  Interruptor* m_interruptor;          // polled at every step
  HTTPDownloadThrottle m_downloadThrottle;
  HTTPCredentials m_credentials;
  std::unique_ptr<FileLocation> m_caFile;  // trusted CA certificates (PEM)
  X509* m_clientCertificate = nullptr;
  X509* m_extraChainCertificate = nullptr;  // sent after the client certificate
  EVP_PKEY* m_clientKey = nullptr;
  HTTPVerifyCallback m_verifyCallback = nullptr;  // null: OpenSSL verifies
  void* m_verifyContext = nullptr;
  bool m_verifyPeer = true;
  bool m_verifyHost = true;
  X509* m_extraTrustedCertificate = nullptr;  // added to each connection's store
  bool m_strictX509 = false;
  bool m_requestOCSPStatus = false;   // ask for a stapled OCSP answer and require it
  bool m_ownRevocationCheck = false;  // the sender's own OCSP check
  CopiedUString<UTF8> m_serverName;   // names the server in the revocation check
  CopiedUString<UTF8> m_proxy;        // empty: no proxy
  bool m_proxyTunnel = false;
  CopiedUString<UTF8> m_noProxy;
  CopiedUString<UTF8> m_proxyAuthMethods;  // "basic", "digest", "negotiate", "ntlm", "digest_ie"
  ProgressReceiver* m_progress;            // fraction of the request body sent
  bool m_followRedirects = true;           // at most 20
  // The caller's headers go along on a redirect to another scheme, host or
  // port too; by default only the sender's own lines do there.
  bool m_headersCrossOrigins = false;
  bool m_requireTLS13 = false;             // else at least TLS 1.2
  bool m_allowUnsafeRenegotiation = false;  // only with TLS 1.2 as the minimum
  bool m_keepConnection = false;  // sockets and TLS connection outlive the transfer
  std::unique_ptr<std::int32_t> m_noSignal;  // given to libcurl's no-signal option
};
