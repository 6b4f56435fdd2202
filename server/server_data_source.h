// ServerDataSource: the live connection to one server, built from its
// connection parameters: request settings from them and the agent's
// configuration values, a sender over those settings, the standard request
// headers and the certificate check. The settings carry the data source as
// the context of the verification callback, so a data source neither
// copies nor moves, and outlives every exchange that uses its settings.
#pragma once

#include <memory>
#include <string>

#include "base/strings/copied_ustring.h"
#include "crypto/openssl/openssl_holders.h"
#include "http/http_request_receiver.h"
#include "http/http_request_sender.h"
#include "http/http_request_settings.h"
#include "server/server_connection_parameters.h"
#include "url/http_header_map.h"

namespace win32 {
class RegistryReadBatch;
}

class ServerDataSource {
 public:
  // Copies the parameters, makes the settings and the sender; sends nothing.
  // Throws UnsafeFileError when the server's trust files are not the user's
  // own (RequireOwnTrustPlaces).
  explicit ServerDataSource(const ServerConnectionParameters& parameters);
  ServerDataSource(const ServerDataSource&) = delete;
  ServerDataSource& operator=(const ServerDataSource&) = delete;
  ServerDataSource(ServerDataSource&&) = delete;
  ServerDataSource& operator=(ServerDataSource&&) = delete;
  // The sender ends first, then the settings, then the parameters.
  ~ServerDataSource();

  // The data source's own copy, which the login exchange updates.
  ServerConnectionParameters& Parameters() noexcept { return parameters_; }
  const ServerConnectionParameters& Parameters() const noexcept { return parameters_; }

  // Where requests are composed: the embedded sender.
  HTTPRequestReceiver& Receiver() noexcept { return *receiver_; }
  // The embedded sender, whose response reader reads the answers.
  HTTPRequestSender& Sender() noexcept { return sender_; }

  // New settings, owned by the caller: credentials, client TLS, the
  // time-outs of the agent's configuration (VOQData/Comm/TimeoutSeconds,
  // default 600 s; VOQData/Comm/ConnectTimeoutSeconds, default the
  // sender's own), no host-name check by libcurl and the data source's
  // certificate check. Redirects are followed only when the request carries
  // no credentials (session token, user, bearer token, principal), so that
  // they never travel to another host.
  std::unique_ptr<HTTPRequestSettings> RequestSettings();

  // The leaf certificate the server presented in the latest handshake with
  // the server the parameters name (its scheme, host and port; never a
  // redirect target elsewhere, never a proxy) that the settings'
  // certificate check judged, on whatever route the request took (a
  // proxy's tunnel included); null before any. The check keeps it, with
  // the TLS security level that handshake's chain was judged at.
  X509* PresentedCertificate() const noexcept { return presented_.Get(); }
  int PresentedSecurityLevel() const noexcept { return presentedLevel_; }
  void KeepPresentedCertificate(X509* certificate, int securityLevel);

  // Whether the chain the settings' certificate check judged latest came
  // from a connection to another server than the one the parameters name
  // (a redirect target elsewhere, or one whose URL is unknown), and that
  // connection's URL (empty when unknown). A rejected chain is the last one
  // judged on its transfer, so after a refused login these tell whose
  // certificate was refused. False before any.
  bool JudgedElsewhere() const noexcept { return judgedElsewhere_; }
  const std::string& JudgedURL() const noexcept { return judgedURL_; }
  void KeepJudgedConnection(bool namedServer, const std::string& url);

  // The host of the server URL, or the whole URL when it has no authority.
  CopiedUString<UTF8> ServerHost() const;

  // "Accept", "Accept-Encoding", and as the parameters ask,
  // "x-voq-varrow-mtls-authenticated", "PrincipalName" and "SessionToken".
  HTTPHeaderMap BaseRequestHeaders() const;
  // The base headers and "DatabaseVersion".
  HTTPHeaderMap APIRequestHeaders() const;

  // The server's trust directory: the trust base joined with the host in
  // ASCII lower case, the characters a file name cannot hold replaced by
  // '_'. RequirementFailure without a trust base; IllegalFileName for an
  // empty host or one that is no file name.
  FileLocation TrustLocation() const;
  // Its "CustomSSLCertificate.crt" and "masthead.tkzp".
  FileLocation CustomCertificateLocation() const;
  FileLocation MastheadLocation() const;

 private:
  // Makes the settings and the sender while the batch keeps one view of the
  // agent's configuration values.
  ServerDataSource(const ServerConnectionParameters& parameters,
                   const win32::RegistryReadBatch& configuration);

  ServerConnectionParameters parameters_;
  OpenSSL::X509Ptr presented_;
  int presentedLevel_ = 0;
  bool judgedElsewhere_ = false;
  std::string judgedURL_;
  std::unique_ptr<HTTPRequestSettings> settings_;
  HTTPRequestSender sender_;
  HTTPRequestReceiver* receiver_;
};
