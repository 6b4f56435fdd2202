#include "http/http_request_sender.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/strings/ascii.h"
#include "base/time/clocks.h"
#include "base/log/requirement_failure.h"
#include "win32/registry_read_batch.h"
#include "win32/sockets.h"
#include "base/errors/utf_conversions.h"
#include "crypto/openssl/openssl_error_queue.h"
#include "crypto/setup/crypto_setup.h"
#include "http/certificate_verify_callbacks.h"
#include "http/connection_trust.h"
#include "http/curl_calls.h"
#include "http/curl_error.h"
#include "http/ocsp_cache.h"
#include "http/proxy_authentication.h"
#include "http/proxy_in_use.h"
#include "http/request_body_check.h"
#include "http/request_header_check.h"
#include "http/request_text_check.h"
#include "http/tls_connection_url.h"
#include "http/tls_context_setup.h"
#include "http/url_origin.h"
#include "http/wait_for_transfer_activity.h"
#include "base/registry/configuration_value.h"
#include "base/files/file_io_error.h"
#include "base/files/file_item.h"
#include "url/ascii_host_name.h"
#include "url/http_status_line.h"

namespace {

constexpr std::uint8_t kCRLF[] = {'\r', '\n'};
constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;
// The most body bytes kept for a reader that has not taken them yet.
constexpr std::size_t kMaxUnreadBody = 1 << 20;

// The sender's tunables, from one view of the hives (a program that writes
// them together meanwhile gives the old pair or the new one): the OCSP
// cache's validity is set, and the post buffer's size returned. Inside a
// caller's read batch, from the view that batch checked.
std::size_t TakeSenderTunables() {
  const win32::RegistryReadBatch view{win32::RegistryReadBatch::Fixed{}};
  const std::size_t postBufferBytes =
      ConfigurationNumber(2, "HTTPRequestSender", "PostBuffer", "Bytes", 1048576).value;
  OCSPCache::Instance().SetValidity(
      ConfigurationNumber(2, "VOQRelay", "HTTPRequester", "OCSPCacheHours", 6).value);
  return postBufferBytes;
}

std::string StdString(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// The text in the ANSI code page, as libcurl takes option texts.
std::string AnsiString(const UTextRange<UTF8>& text) { return UTF8ToAnsiStdString(text); }

// The URL as libcurl gets it, its host in ASCII form, once every text of
// the request that libcurl takes as a C string is known to hold no NUL.
std::string CheckedCurlURL(const UTextRange<UTF8>& url, const HTTPRequestSettings& s) {
  CheckRequestText("URL", url);
  CheckRequestText("user name", s.m_credentials.m_user.Text());
  CheckRequestText("password", s.m_credentials.m_password.Text());
  CheckRequestText("proxy", s.m_proxy.Text());
  CheckRequestText("proxy exemptions", s.m_noProxy.Text());
  CheckRequestText("user agent", s.m_userAgent.Text());
  CheckRequestText("range", s.m_range.Text());
  // libcurl writes these two as header lines of their own.
  CheckRequestHeader("User-Agent", StdString(s.m_userAgent.Text()));
  CheckRequestHeader("Range", StdString(s.m_range.Text()));
  if (s.m_caFile != nullptr) CheckRequestText("CA file name", s.m_caFile->TextRange());
  try {
    return StdString(URLWithASCIIHost(url).Text());
  } catch (const HostNameNotConvertible& error) {
    // As libcurl reports a host it cannot convert.
    throw curl::Error(CURLE_URL_MALFORMAT, UTF8ToAnsiStdString(error.Message()).c_str());
  }
}

// The class of the status line's code (2 for 2xx, 3 for a redirect ...);
// 0 for a line that gives no code, which libcurl neither follows nor takes
// as a success.
std::uint32_t StatusClass(const UTextRange<UTF8>& statusLine) {
  try {
    return HTTPStatusCode(statusLine) / 100;
  } catch (...) {
    return 0;
  }
}

// Whether the CA file can be given to libcurl: it exists, is not a
// directory and is not empty.
bool UsableCAFile(const FileLocation& file) {
  if (file.Attributes() == kInvalidFileAttributes) return false;
  if (file.Attributes() == kInvalidFileAttributes) throw InvalidFileAttrs(0);
  FileItem item;
  return item.Lookup(file) && !item.IsDirectory() && item.Size() > 0;
}

}  // namespace

CURLcode HTTPRequestSender::TLSContextCallback(CURL*, void* sslContext, void* object) {
  const OpenSSL::ErrorQueueScope scope;
  auto& sender = *static_cast<HTTPRequestSender*>(object);
  auto* context = static_cast<SSL_CTX*>(sslContext);
  try {
    sender.NoteConnectionTrust();
    // libcurl makes a context for a TLS proxy's connection too, before the
    // server's on the same connection, whichever variable or option named
    // the proxy, however it is written, and whatever scheme a redirect moved
    // to. What libcurl set on the context itself tells whose it is: the
    // proxy is libcurl's to verify, the server the settings'. A context
    // that is not clearly one or the other gets neither: the connection
    // fails.
    const TLSContextOwner owner = TLSContextOwnerOf(context);
    sender.proxyTLSPending_ = owner == TLSContextOwner::kProxy;
    if (owner == TLSContextOwner::kProxy) {
      sender.tunnelledTLS_ = sender.proxyTLSMet_ = true;
      SetUpProxyTLSContext(context, sender.Settings());
      return CURLE_OK;
    }
    ForgetVerifyRejection();
    if (owner != TLSContextOwner::kServer) return CURLE_SSL_CONNECT_ERROR;
    // The certificate check learns which server the chain comes from.
    KeepTLSConnectionURL(context, sender.CurrentURL());
    SetUpTLSContext(context, sender.Settings());
    return CURLE_OK;
  } catch (...) {
    return CURLE_FAILED_INIT;
  }
}

HTTPRequestSender::HTTPRequestSender(const HTTPRequestSettings& settings)
    : settings_(&settings),
      easy_(curl::EasyInit()),
      multi_(curl::MultiInit()),
      postBufferSize_(TakeSenderTunables()),
      postBuffer_(new std::uint8_t[postBufferSize_]),
      copyPosition_(postBuffer_.get()),
      pushedMark_(postBuffer_.get()),
      responseBuffer_(responseStorage_, responseStorage_ + sizeof responseStorage_),
      lastActivity_(CurrentMonotonicTime()) {
  errorBuffer_[0] = '\0';
  CURL* easy = easy_.Get();
  const std::int64_t connectMs = settings.m_connectTimeout / 1000;
  const long connectTimeout = static_cast<long>(std::clamp<std::int64_t>(
      connectMs, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, &HTTPRequestSender::ReadCallback);
  curl_easy_setopt(easy, CURLOPT_READDATA, this);
  curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &HTTPRequestSender::SeekCallback);
  curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HTTPRequestSender::HeaderCallback);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HTTPRequestSender::WriteCallback);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &HTTPRequestSender::SocketOptionCallback);
  curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeout);
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &HTTPRequestSender::TLSContextCallback);
  // The highest protocol version libcurl writes on a TLS proxy's context
  // only, which tells it from the server's (TLSContextOwnerOf): TLS 1.3,
  // the lowest left as the system's configuration set it (SetUpProxyTLSContext
  // raises it to TLS 1.2). The server's version (CURLOPT_SSLVERSION) stays
  // libcurl's default, whose highest is none.
  curl_easy_setopt(easy, CURLOPT_PROXY_SSLVERSION,
                   static_cast<long>(CURL_SSLVERSION_DEFAULT) |
                       static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_3));
  curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
  curl_easy_setopt(easy, CURLOPT_SSLVERSION, 0L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
  curl_easy_setopt(easy, CURLOPT_PROXYAUTH, 0xFFFFFEEFUL);
  curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD, ":");
  // Only HTTP/1.1 is spoken.
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Only HTTP and HTTPS, for the request's URL and for every redirect: no
  // other scheme reaches the disk or another kind of server.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

HTTPRequestSender::~HTTPRequestSender() {
  // The easy handle leaves the multi handle, the multi handle and then the
  // easy handle are cleaned up (failures ignored), while the sender is
  // still whole for the close-socket callback they may call; then the
  // socket kept from the last connection is closed.
  try {
    membership_.Remove();
  } catch (...) {
  }
  multi_ = curl::MultiHandle();
  easy_ = curl::EasyHandle();
  keptSocket_ = SocketHandle();
}

void HTTPRequestSender::MarkActivity() {
  settings_->m_interruptor->Check();
  lastActivity_ = CurrentMonotonicTime();
}

long HTTPRequestSender::WaitLimit() const {
  const std::int64_t idle = settings_->m_idleTimeout;
  if (idle == 0) return 10000;
  // Wake up when the idle time-out runs out, so that it is noticed then; a
  // limit near the clock's largest value must not overflow.
  const std::int64_t elapsed = CurrentMonotonicTime() - lastActivity_;
  if (elapsed >= idle) return 1;
  return static_cast<long>(std::min<std::int64_t>((idle - elapsed) / 1000 + 1, 10000));
}

void HTTPRequestSender::CheckIdle() {
  settings_->m_interruptor->Check();
  const std::int64_t idle = settings_->m_idleTimeout;
  if (idle != 0 && CurrentMonotonicTime() - lastActivity_ > idle) throw curl::Error(28, "");
}

void HTTPRequestSender::StartWaiting() noexcept { lastActivity_ = CurrentMonotonicTime(); }

void HTTPRequestSender::Refuse(std::exception_ptr refusal) {
  refusal_ = refusal;
  // Leaving the multi handle mid-transfer closes the connection.
  membership_.Remove();
  finished_ = true;
  std::rethrow_exception(refusal);
}

void HTTPRequestSender::CheckRequestComplete() {
  if (refusal_) std::rethrow_exception(refusal_);
  if (!membership_.Empty() && bodyGiven_ < bodySize_) {
    Refuse(std::make_exception_ptr(InvalidRequestBody(InvalidRequestBody::Fault::kShorter, bodySize_)));
  }
}

void HTTPRequestSender::Append(const char* line) {
  headerList_.Append(line);
  ownHeaderList_.Append(line);
}

void HTTPRequestSender::ChooseHeadersForRedirect(const UTextRange<UTF8>& line) {
  if (!redirectAnswer_ || locationSeen_ || !settings_->m_followRedirects ||
      settings_->m_headersCrossOrigins) {
    return;
  }
  constexpr std::string_view kName = "Location:";
  if (line.Length() < kName.size() ||
      !Ascii::EqualIgnoringCase(UTextRange<UTF8>(line.begin(), line.begin() + kName.size()),
                                UTextRange<UTF8>(kName))) {
    return;
  }
  // libcurl follows the first Location of an answer.
  locationSeen_ = true;
  std::string_view value(line.begin() + kName.size(), line.Length() - kName.size());
  const std::size_t first = value.find_first_not_of(" \t");
  const std::size_t last = value.find_last_not_of(" \t\r\n");
  value = first == std::string_view::npos ? std::string_view() : value.substr(first, last + 1 - first);
  // libcurl reads the header list anew for each request it builds, so the
  // list set while the redirect answer arrives is the one the request that
  // follows it carries. The target is resolved as libcurl resolves it,
  // against the URL this answer came from.
  char* from = nullptr;
  curl_easy_getinfo(easy_.Get(), CURLINFO_EFFECTIVE_URL, &from);
  // The request's origin is worked out here, on a redirect only.
  const std::string origin = URLOrigin(requestURL_);
  const bool sameOrigin =
      from != nullptr && !origin.empty() && RedirectOrigin(from, std::string(value)) == origin;
  curl_easy_setopt(easy_.Get(), CURLOPT_HTTPHEADER,
                   sameOrigin ? headerList_.Get() : ownHeaderList_.Get());
}

void HTTPRequestSender::StartRequest(HTTPMethod method, const UTextRange<UTF8>& url) {
  MarkActivity();
  const HTTPRequestSettings& s = *settings_;
  CURL* easy = easy_.Get();

  headerName_.clear();
  headerValue_.clear();
  membership_.Remove();
  headerList_.Clear();
  ownHeaderList_.Clear();
  redirectAnswer_ = locationSeen_ = false;

  pendingUpload_ = ConstByteCursor();
  pendingStart_ = nullptr;
  copyPosition_ = pushedMark_ = postBuffer_.get();
  headerComplete_ = finished_ = paused_ = false;
  needsContentType_ = true;
  statusLine_.Clear();
  headerLines_.Clear();
  responseBuffer_.Consume(responseBuffer_.Size());
  unread_ = ConstByteCursor();
  unreadMark_ = nullptr;
  readTarget_ = nullptr;
  failure_ = nullptr;
  bodySize_ = bodyGiven_ = 0;
  errorBuffer_[0] = '\0';
  refusal_ = nullptr;
  std::string curlURL;
  try {
    curlURL = CheckedCurlURL(url, s);
    KeepConnectionsOnlyUnder(ConnectionTrust(s));
  } catch (...) {
    refusal_ = std::current_exception();
    throw;
  }
  easy = easy_.Get();

  // Every option below that a request takes from its settings is set or
  // cleared here, so that none stays from the request before.
  if (s.m_keepConnection) {
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &HTTPRequestSender::CloseSocketCallback);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
  } else {
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, static_cast<curl_closesocket_callback>(nullptr));
  }

  curl_easy_setopt(easy, CURLOPT_URL, curlURL.c_str());
  requestURL_ = curlURL;
  curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
  // A HEAD before left libcurl asking for no body.
  curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
  method_ = method;
  switch (method) {
    case HTTPMethod::GET: curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); break;
    case HTTPMethod::POST: curl_easy_setopt(easy, CURLOPT_POST, 1L); break;
    case HTTPMethod::PUT: curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L); break;
    case HTTPMethod::HEAD: curl_easy_setopt(easy, CURLOPT_NOBODY, 1L); break;
    case HTTPMethod::DELETE: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    case HTTPMethod::CONNECT: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "CONNECT"); break;
    case HTTPMethod::TRACE: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "TRACE"); break;
    case HTTPMethod::OPTIONS: curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "OPTIONS"); break;
  }

  // No text at all for an empty user agent: libcurl leaves an empty one out
  // of a request but would still write it, empty, into a proxy's CONNECT.
  curl_easy_setopt(easy, CURLOPT_USERAGENT,
                   s.m_userAgent.IsEmpty() ? nullptr : AnsiString(s.m_userAgent).c_str());
  if (!s.m_credentials.m_user.IsEmpty()) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, StdString(s.m_credentials.m_user).c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, StdString(s.m_credentials.m_password).c_str());
  } else {
    curl_easy_setopt(easy, CURLOPT_USERNAME, static_cast<char*>(nullptr));
    curl_easy_setopt(easy, CURLOPT_PASSWORD, static_cast<char*>(nullptr));
  }
  // An Accept-Encoding header of this request sets it again.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, static_cast<char*>(nullptr));

  proxyOptionSet_ = !s.m_proxy.IsEmpty();
  const std::string proxy = proxyOptionSet_
                                ? AnsiString(s.m_proxy)
                                : EnvironmentProxy(UTextRange<UTF8>(std::string_view(curlURL)));
  const bool proxyCredentials = ProxyURLHasCredentials(proxy);
  proxyTLSMet_ = false;
  if (proxyOptionSet_) {
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_NOPROXY,
                     s.m_noProxy.IsEmpty() ? nullptr : AnsiString(s.m_noProxy).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, s.m_proxyTunnel ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH,
                     static_cast<unsigned long>(ProxyAuthenticationMask(
                         s.m_proxyAuthMethods, IsFipsEnabled(), proxyCredentials)));
  } else {
    // As on a new handle: libcurl takes a proxy from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, static_cast<char*>(nullptr));
    curl_easy_setopt(easy, CURLOPT_NOPROXY, static_cast<char*>(nullptr));
    curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 0L);
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH,
                     proxyCredentials ? static_cast<unsigned long>(ProxyAuthenticationMask(
                                            UTextRange<UTF8>(), IsFipsEnabled(), true))
                                      : 0xFFFFFEEFUL);
  }
  // The user and password written in the proxy's URL are libcurl's to send;
  // without them, ":" has the integrated methods use the user's own logon.
  curl_easy_setopt(easy, CURLOPT_PROXYUSERPWD,
                   proxyCredentials ? static_cast<const char*>(nullptr) : ":");
  mayGoThroughProxy_ =
      MayGoThroughProxy(UTextRange<UTF8>(std::string_view(curlURL)), proxyOptionSet_);

  // libcurl keeps the whole request's time and wakes the wait for it.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::clamp<std::int64_t>(
                       s.m_totalTimeout / 1000 + (s.m_totalTimeout % 1000 != 0 ? 1 : 0), 0,
                       std::numeric_limits<long>::max())));
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, s.m_followRedirects ? 1L : 0L);
  if (s.m_followRedirects) curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);

  if (s.m_caFile != nullptr && UsableCAFile(*s.m_caFile)) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, AnsiString(s.m_caFile->TextRange()).c_str());
  } else {
    curl_easy_setopt(easy, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  }

  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, s.m_verifyPeer ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, s.m_verifyHost ? 2L : 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYSTATUS,
                   s.m_requestOCSPStatus && !s.m_ownRevocationCheck ? 1L : 0L);

  if (!s.m_keepProxyConnection && !s.m_proxy.IsEmpty()) Append("Connection: close");
  // No interim 100 response is asked for or waited on before a body.
  Append("Expect:");
}

DataReceiver& HTTPRequestSender::BeginHeader(const UTextRange<UTF8>& name) {
  MarkActivity();
  headerName_ = StdString(name);
  valueReceiver_.SetReceiver(&headerValue_);
  valueReceiver_.Begin();
  valueFlattener_.Attach(kCRLF, kCRLF + sizeof kCRLF, &valueReceiver_);
  valueLineWriter_.SetReceiver(&valueFlattener_);
  valueLineMaker_.SetReceiver(&valueLineWriter_);
  openValue_ = &valueReceiver_;
  return valueLineMaker_;
}

void HTTPRequestSender::EndHeader() {
  MarkActivity();
  if (openValue_ != nullptr) openValue_->End();
  openValue_ = nullptr;
  try {
    CheckRequestHeader(headerName_, headerValue_);
  } catch (const InvalidRequestHeader&) {
    refusal_ = std::current_exception();  // the request is not sent, with or without it
    throw;
  }
  const UTextRange<UTF8> name{std::string_view(headerName_)};
  if (Ascii::EqualIgnoringCase(name, "Accept-Encoding")) {
    // libcurl writes this header itself and decodes the body to match.
    curl_easy_setopt(easy_.Get(), CURLOPT_ACCEPT_ENCODING, headerValue_.c_str());
    return;
  }
  const std::string line = headerName_ + ": " + headerValue_;
  if (Ascii::EqualIgnoringCase(name, "Content-Type")) {
    // It describes the body, which goes along wherever the request goes.
    Append(line.c_str());
    needsContentType_ = false;
  } else {
    headerList_.Append(line.c_str());
  }
}

DataReceiver& HTTPRequestSender::BeginBody(std::uint64_t size) {
  return BeginTypedBody(size, "application/octet-stream");
}

DataReceiver& HTTPRequestSender::BeginTypedBody(std::uint64_t size,
                                               const UTextRange<UTF8>& contentType) {
  MarkActivity();
  if (refusal_) std::rethrow_exception(refusal_);
  const HTTPRequestSettings& s = *settings_;
  CURL* easy = easy_.Get();
  bodySize_ = size;
  if (size != 0 && !MethodSendsBody(method_)) {
    // libcurl would send the request without it, and it would succeed.
    refusal_ = std::make_exception_ptr(InvalidRequestBody(InvalidRequestBody::Fault::kMethodSendsNone, size));
    std::rethrow_exception(refusal_);
  }
  if ((method_ == HTTPMethod::POST || method_ == HTTPMethod::PUT) && needsContentType_) {
    if (size != 0) {
      CheckRequestHeader("Content-Type",
                         std::string_view(contentType.begin(), contentType.Length()));
      Append(("Content-Type: " + AnsiString(contentType)).c_str());
    } else if (method_ == HTTPMethod::POST) {
      // A POST without body carries no type; this stops libcurl's default
      // form type.
      Append("Content-Type:");
    }
  }
  curl_easy_setopt(easy, CURLOPT_RANGE, s.m_range.IsEmpty() ? nullptr : AnsiString(s.m_range).c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_.Get());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, s.m_noSignal != nullptr ? static_cast<long>(*s.m_noSignal) : 1L);
  membership_ = curl::MultiMembership::Add(multi_.Get(), easy);
  performed_ = false;
  if (s.m_downloadThrottle.m_dynamicEnabled) backChannel_.Start();
  bodyProgress_.Attach(static_cast<DataReceiver&>(*this), *s.m_progress, size);
  return bodyProgress_;
}

void HTTPRequestSender::EndRequest() { CheckRequestComplete(); }

void HTTPRequestSender::ReadFullBody(std::uint8_t* begin, std::uint8_t* end) {
  BodyReader().ReadFully(begin, end);
}

void HTTPRequestSender::Begin() {}

void HTTPRequestSender::End() {}

void HTTPRequestSender::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  if (refusal_) std::rethrow_exception(refusal_);
  std::uint8_t* const bufferEnd = postBuffer_.get() + postBufferSize_;
  const std::size_t length = begin < end ? static_cast<std::size_t>(end - begin) : 0;
  if (length > bodySize_ - bodyGiven_) {
    // What follows the announced size would reach the server as a request
    // of its own on the same connection.
    Refuse(std::make_exception_ptr(InvalidRequestBody(InvalidRequestBody::Fault::kLonger, bodySize_)));
  }
  bodyGiven_ += length;
  const std::size_t kept = std::min(length, static_cast<std::size_t>(bufferEnd - copyPosition_));
  if (kept != 0) std::memcpy(copyPosition_, begin, kept);
  copyPosition_ += kept;
  std::uint8_t* const from = pushedMark_;
  PushBody(from, copyPosition_);
  pushedMark_ = copyPosition_;
  PushBody(begin + kept, begin + length);
}

void HTTPRequestSender::PushBody(const std::uint8_t* begin, const std::uint8_t* end) {
  pendingUpload_ = ConstByteCursor{begin, end};
  pendingStart_ = begin;
  StartWaiting();
  while (!pendingUpload_.IsExhausted()) {
    curl::EasyPause(easy_.Get(), CURLPAUSE_CONT);
    WaitStep();
    if (curl::MultiPerform(multi_.Get()) == 0) return;
    CheckIdle();
  }
}

void HTTPRequestSender::Finish() {
  finished_ = true;
  backChannel_.Finish();
  const CURLMsg* message = curl::MultiInfoRead(multi_.Get());
  if (message->msg == CURLMSG_DONE && message->data.result != CURLE_OK) {
    CURLcode result = message->data.result;
    const char* detail = errorBuffer_;
    // Inside a TLS proxy's tunnel, the alert the server's handshake sends on
    // a rejected certificate goes through the proxy's TLS, which clears
    // OpenSSL's error queue: libcurl reports a connect error. It was the
    // server's certificate, as without the proxy, whichever check refused it.
    if (result == CURLE_SSL_CONNECT_ERROR && tunnelledTLS_ && !proxyTLSPending_ &&
        VerifyRejected()) {
      result = CURLE_PEER_FAILED_VERIFICATION;
      detail = "SSL certificate problem: certificate rejected";
    }
    // A certificate rejected because its trust could not be loaded.
    if (result == CURLE_PEER_FAILED_VERIFICATION) RethrowVerifyShortage();
    curl::Error error(static_cast<int>(result), detail);
    // The connection failed before the server's TLS began, on the proxy's.
    if (proxyTLSPending_) error.SetAtProxy();
    throw error;
  }
}

void HTTPRequestSender::WaitStep() {
  if (!performed_) {
    performed_ = true;
    return;
  }
  WaitForTransferActivity(multi_.Get(), WaitLimit());
}

void HTTPRequestSender::DriveOnce() {
  if (paused_) {
    // Delivery goes on only when progress is wanted; libcurl may hand over
    // the bytes it held at once, from within the call.
    paused_ = false;
    const CURLcode code = curl_easy_pause(easy_.Get(), CURLPAUSE_CONT);
    if (code != CURLE_OK) throw curl::Error(static_cast<int>(code), curl_easy_strerror(code));
  }
  CheckIdle();
  WaitStep();
  if (curl::MultiPerform(multi_.Get()) == 0) Finish();
}

void HTTPRequestSender::AwaitHeader() {
  CheckRequestComplete();
  StartWaiting();
  try {
    while (!finished_ && !headerComplete_) DriveOnce();
  } catch (...) {
    // An answer whose body broke off in the round that completed its header
    // block, whatever its status: the status and the body's bytes that came
    // are read first, and the failure is raised after them, as for one that
    // breaks off later. How the bytes were split on the way decides nothing.
    if (!headerComplete_) throw;
    failure_ = std::current_exception();
  }
}

std::uint32_t HTTPRequestSender::StatusCode() {
  AwaitHeader();
  return HTTPStatusCode(statusLine_);
}

UTextRange<UTF8> HTTPRequestSender::ReasonPhrase() {
  AwaitHeader();
  return HTTPReasonPhrase(statusLine_);
}

CopiedUString<UTF8> HTTPRequestSender::ConnectedAddress() const {
  long redirects = 0;
  char* address = nullptr;
  long connectCode = 0;
  // libcurl may have taken a proxy the variables did not name when the
  // request started: one it spoke TLS to, or one that answered its CONNECT.
  if (mayGoThroughProxy_ || proxyTLSMet_ ||
      curl_easy_getinfo(easy_.Get(), CURLINFO_HTTP_CONNECTCODE, &connectCode) != CURLE_OK ||
      connectCode != 0 ||
      curl_easy_getinfo(easy_.Get(), CURLINFO_REDIRECT_COUNT, &redirects) != CURLE_OK || redirects != 0 ||
      curl_easy_getinfo(easy_.Get(), CURLINFO_PRIMARY_IP, &address) != CURLE_OK || address == nullptr) {
    return CopiedUString<UTF8>();
  }
  return CopiedUString<UTF8>(UTextRange<UTF8>(address));
}

std::string HTTPRequestSender::CurrentURL() const {
  char* url = nullptr;
  if (curl_easy_getinfo(easy_.Get(), CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr) {
    return std::string();
  }
  return url;
}

UTextRange<UTF8> HTTPRequestSender::HeaderLines() {
  AwaitHeader();
  return headerLines_;
}

DataReader& HTTPRequestSender::BodyReader() { return *this; }

void HTTPRequestSender::Rewind() {}

bool HTTPRequestSender::AtEnd() { return finished_ && unread_.IsExhausted() && !failure_; }

void HTTPRequestSender::Read(ByteCursor& out) {
  CheckRequestComplete();
  const std::uint8_t* const start = out.position;
  DrainInto(unread_, out);
  if (out.position != start || out.IsFull()) return;
  if (failure_) std::rethrow_exception(failure_);
  if (finished_) return;
  // The transfer writes into the range itself while it has room (see
  // WriteCallback), saving a copy of every byte of a large body.
  readTarget_ = &out;
  StartWaiting();
  try {
    while (out.position == start && unread_.IsExhausted() && !finished_) DriveOnce();
    // Once something has come, what the connection holds already comes
    // along, so that a fast body still fills the range and the caller
    // takes it in few pieces; nothing more is waited for.
    while (unread_.IsExhausted() && !finished_ && !out.IsFull() && TakeArrived()) {
    }
  } catch (...) {
    readTarget_ = nullptr;
    failure_ = std::current_exception();
    if (out.position == start && unread_.IsExhausted()) throw;
  }
  readTarget_ = nullptr;
  DrainInto(unread_, out);
}

bool HTTPRequestSender::TakeArrived() {
  const std::uint8_t* const before = readTarget_->position;
  if (curl::MultiPerform(multi_.Get()) == 0) Finish();
  return readTarget_->position != before || !unread_.IsExhausted();
}

void HTTPRequestSender::RewindUpload() noexcept {
  pendingUpload_ = ConstByteCursor{postBuffer_.get(), copyPosition_};
  pendingStart_ = postBuffer_.get();
}

std::size_t HTTPRequestSender::HeaderCallback(char* data, std::size_t size, std::size_t count,
                                              void* object) {
  auto& sender = *static_cast<HTTPRequestSender*>(object);
  const std::size_t length = size * count;
  try {
    sender.MarkActivity();
    if (sender.settings_->m_keepConnection && sender.tlsConnection_ == nullptr) {
      curl_tlssessioninfo* info = nullptr;
      const CURLcode code = curl_easy_getinfo(sender.easy_.Get(), CURLINFO_TLS_SSL_PTR, &info);
      if (code != CURLE_OK) throw curl::Error(static_cast<int>(code), curl_easy_strerror(code));
      if (info != nullptr && info->backend == CURLSSLBACKEND_OPENSSL) {
        sender.tlsConnection_ = static_cast<SSL*>(info->internals);
      }
    }
    const UTextRange<UTF8> line(data, data + length);
    if (line.StartsWith("HTTP/")) {
      sender.statusLine_ = line;
      sender.headerLines_.Clear();
      sender.redirectAnswer_ = StatusClass(line) == 3;
      sender.locationSeen_ = false;
    } else {
      sender.headerLines_.Append(line);
      sender.ChooseHeadersForRedirect(line);
    }
    return length;
  } catch (...) {
    return length + 1;
  }
}

std::size_t HTTPRequestSender::WriteCallback(char* data, std::size_t size, std::size_t count,
                                             void* object) {
  auto& sender = *static_cast<HTTPRequestSender*>(object);
  const std::size_t length = size * count;
  try {
    sender.MarkActivity();
    // A reader that falls behind pauses the delivery rather than letting
    // the buffer grow: what a server sends, decoded, can be far larger than
    // what crossed the network. The same bytes come again once it resumes.
    if (sender.unread_.Remaining() >= kMaxUnreadBody) {
      sender.paused_ = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    const bool dynamic = sender.settings_->m_downloadThrottle.m_dynamicEnabled;
    if (dynamic && !sender.headerComplete_) sender.backChannel_.ReadServerRequest(sender.headerLines_);
    sender.headerComplete_ = true;
    // Only the socket this transfer runs on carries its report: after a
    // reused connection the one the socket-option callback saw last may be
    // gone or another transfer's.
    if (dynamic && sender.backChannel_.Asked()) sender.backChannel_.PieceArrived(length, sender.ActiveSocket());
    // While a Read waits with nothing buffered, the bytes go straight into
    // its range; only what does not fit is kept for the next one.
    std::size_t kept = length;
    if (sender.readTarget_ != nullptr && sender.unread_.IsExhausted()) {
      ByteCursor& target = *sender.readTarget_;
      const std::size_t direct = std::min(kept, target.Room());
      if (direct != 0) std::memcpy(target.position, data, direct);
      target.position += direct;
      data += direct;
      kept -= direct;
      if (kept == 0) return length;
    }
    ByteBuffer& buffer = sender.responseBuffer_;
    if (sender.unreadMark_ != nullptr) {
      buffer.Consume(static_cast<std::size_t>(sender.unread_.position - sender.unreadMark_));
    }
    buffer.Reserve(buffer.Size() + kept);
    ByteCursor& write = buffer.WriteCursor();
    std::memcpy(write.position, data, kept);
    write.position += kept;
    sender.unread_ = ConstByteCursor{buffer.Data(), buffer.Data() + buffer.Size()};
    sender.unreadMark_ = buffer.Data();
    return length;
  } catch (...) {
    return 0;
  }
}

std::size_t HTTPRequestSender::ReadCallback(char* data, std::size_t size, std::size_t count,
                                            void* object) {
  auto& sender = *static_cast<HTTPRequestSender*>(object);
  try {
    sender.MarkActivity();
    if (sender.pendingUpload_.IsExhausted()) return CURL_READFUNC_PAUSE;
    ByteCursor out{reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + size * count};
    const std::uint8_t* const before = sender.pendingUpload_.position;
    DrainInto(sender.pendingUpload_, out);
    return static_cast<std::size_t>(sender.pendingUpload_.position - before);
  } catch (...) {
    return CURL_READFUNC_ABORT;
  }
}

int HTTPRequestSender::SeekCallback(void* object, curl_off_t offset, int origin) {
  auto& sender = *static_cast<HTTPRequestSender*>(object);
  // Only a body still whole in the post buffer, with room to spare, can be
  // sent again.
  if (offset != 0 || origin != SEEK_SET ||
      sender.pushedMark_ >= sender.postBuffer_.get() + sender.postBufferSize_) {
    return CURL_SEEKFUNC_FAIL;
  }
  sender.RewindUpload();
  return CURL_SEEKFUNC_OK;
}

int HTTPRequestSender::ActiveSocket() const {
  // The transfer's connection is the socket with the local and the peer
  // port that libcurl reports for the transfer. libcurl 7.88 names no
  // active socket while a transfer runs, so the candidates are also the
  // sockets the socket-option callback saw this handle open.
  long localPort = -1;
  long peerPort = -1;
  if (curl_easy_getinfo(easy_.Get(), CURLINFO_LOCAL_PORT, &localPort) != CURLE_OK ||
      curl_easy_getinfo(easy_.Get(), CURLINFO_PRIMARY_PORT, &peerPort) != CURLE_OK || localPort <= 0) {
    return -1;
  }
  curl_socket_t active = CURL_SOCKET_BAD;
  if (curl_easy_getinfo(easy_.Get(), CURLINFO_ACTIVESOCKET, &active) != CURLE_OK) active = CURL_SOCKET_BAD;
  std::vector<curl_socket_t> candidates(openedSockets_.rbegin(), openedSockets_.rend());
  candidates.insert(candidates.begin(), active);
  for (const curl_socket_t candidate : candidates) {
    const int socket = static_cast<int>(candidate);
    if (candidate != CURL_SOCKET_BAD && win32::SocketLocalPort(socket) == localPort &&
        win32::SocketPeerPort(socket) == peerPort) {
      return socket;
    }
  }
  return -1;
}

void HTTPRequestSender::KeepConnectionsOnlyUnder(const ConnectionTrust& trust) {
  if (keptTrust_ == nullptr || (!mixedTrust_ && *keptTrust_ == trust)) return;
  // The multi handle keeps the connections and ends them with it; the easy
  // handle keeps the TLS sessions, which a new connection would resume
  // without any check of the server's chain. Its copy has its options only.
  curl::EasyHandle fresh(curl::EasyDuplicate(easy_.Get()));
  multi_ = curl::MultiHandle(curl::MultiInit());
  easy_ = std::move(fresh);
  tlsConnection_ = nullptr;
  keptTrust_.reset();
  mixedTrust_ = false;
}

void HTTPRequestSender::NoteConnectionTrust() {
  auto trust = std::make_unique<ConnectionTrust>(*settings_);
  if (keptTrust_ == nullptr) {
    keptTrust_ = std::move(trust);
  } else if (*keptTrust_ != *trust) {
    mixedTrust_ = true;
  }
}

int HTTPRequestSender::SocketOptionCallback(void* object, curl_socket_t socket, curlsocktype) {
  auto& sender = *static_cast<HTTPRequestSender*>(object);
  try {
    // A new connection sends the body from its start, which the post buffer
    // must still hold.
    if (sender.pushedMark_ >= sender.postBuffer_.get() + sender.postBufferSize_) {
      RaiseRequirementFailure(__FILE__, __LINE__, "false");
    }
    sender.RewindUpload();
    sender.proxyTLSPending_ = sender.tunnelledTLS_ = false;
    sender.connectionSocket_ = socket;
    // The new connection replaces the one kept open.
    sender.keptSocket_ = SocketHandle();
    auto& opened = sender.openedSockets_;
    opened.erase(std::remove(opened.begin(), opened.end(), socket), opened.end());
    if (opened.size() == kRememberedSockets) opened.erase(opened.begin());
    opened.push_back(socket);
    return CURL_SOCKOPT_OK;
  } catch (...) {
    return CURL_SOCKOPT_ERROR;
  }
}

int HTTPRequestSender::CloseSocketCallback(void* object, curl_socket_t socket) {
  auto& sender = *static_cast<HTTPRequestSender*>(object);
  // libcurl is done with the connection: it stays open, replacing one kept
  // before, until the next connection or the sender's end. Its TLS state
  // went with libcurl's side of it.
  sender.tlsConnection_ = nullptr;
  if (sender.keptSocket_.Get() != static_cast<win32::SOCKET>(socket)) {
    sender.keptSocket_ = SocketHandle(static_cast<win32::SOCKET>(socket));
  }
  return 0;
}
