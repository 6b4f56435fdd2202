// HTTPRequestSender: the HTTP(S) client over libcurl. One object carries one
// exchange at a time over one easy handle, driven through a multi handle of
// its own; StartRequest resets it for the next exchange over the same
// handles. It starts no thread: the transfer advances only while the caller
// is inside one of its operations.
//
// The request is pushed in as an HTTPRequestReceiver and its body through
// the sender's DataReceiver side; the response is pulled out as an
// HTTPResponseReader and its body through the DataReader side. The
// settings must outlive the sender.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <openssl/types.h>

#include "base/pipeline/byte_buffer.h"
#include "base/strings/byte_cursor.h"
#include "base/strings/copied_ustring.h"
#include "base/pipeline/data_reader.h"
#include "base/pipeline/data_receiver.h"
#include "base/pipeline/header_line_writer.h"
#include "base/pipeline/line_flattener.h"
#include "base/pipeline/line_maker.h"
#include "base/pipeline/progress_making_data_receiver.h"
#include "base/pipeline/string_receiver.h"
#include "base/time/time_point.h"
#include "http/arrival_time_back_channel.h"
#include "http/curl_handles.h"
#include "http/http_request_receiver.h"
#include "http/http_request_settings.h"
#include "http/http_response_reader.h"
#include "http/socket_handle.h"

class ConnectionTrust;

class HTTPRequestSender : public HTTPRequestReceiver,
                          public HTTPResponseReader,
                          public DataReceiver,
                          public DataReader {
 public:
  // Makes the libcurl handles and sets the per-handle options. Throws
  // curl::easy_init_Failed (also before the program's crypto set-up has
  // run) or curl::multi_init_Failed.
  explicit HTTPRequestSender(const HTTPRequestSettings& settings);
  HTTPRequestSender(const HTTPRequestSender&) = delete;
  HTTPRequestSender& operator=(const HTTPRequestSender&) = delete;
  ~HTTPRequestSender() override;

  // The post buffer's size, taken with the OCSP cache's validity from one
  // view of the hives when the sender was made.
  std::size_t PostBufferSize() const noexcept { return postBufferSize_; }

  // The request side (HTTPRequestReceiver). A request whose URL, user name,
  // password or another text for libcurl holds a NUL (InvalidRequestText),
  // whose user agent or range holds a CR or LF, or with a header that
  // EndHeader refuses (InvalidRequestHeader), whose host has no ASCII form
  // (curl::Error 3), or with a body for a method other than POST and PUT
  // (InvalidRequestBody) is not sent: the operation throws, and BeginBody
  // throws the same again. The host reaches libcurl in its ASCII form
  // (ASCIIHostName). Only http and https are spoken, also after a redirect
  // (curl::Error 1 otherwise); a redirect to another origin (scheme, host or
  // port) carries none of the caller's headers but Content-Type.
  //
  // Every option a request takes from the settings or its headers is set or
  // cleared anew for it, so nothing of one request carries over to the next.
  // A connection or TLS session libcurl kept from an earlier request is
  // used only under the trust it was set up with (ConnectionTrust); under
  // other trust the request connects and the server is judged anew.
  void StartRequest(HTTPMethod method, const UTextRange<UTF8>& url) override;
  DataReceiver& BeginHeader(const UTextRange<UTF8>& name) override;
  void EndHeader() override;
  DataReceiver& BeginBody(std::uint64_t size) override;
  DataReceiver& BeginTypedBody(std::uint64_t size, const UTextRange<UTF8>& contentType) override;
  // Ends the body: one shorter than announced fails (InvalidRequestBody),
  // as does turning to the response before the whole body was given.
  void EndRequest() override;
  // Fills the whole range from the response body; NoMoreData when the body
  // ends first.
  virtual void ReadFullBody(std::uint8_t* begin, std::uint8_t* end);

  // The response side (HTTPResponseReader). Each of the first three waits
  // until the header block of the final response is complete. A transfer
  // that fails once body bytes came (whatever the status) fails at the
  // body's Read after them; one that fails before fails here.
  std::uint32_t StatusCode() override;
  UTextRange<UTF8> ReasonPhrase() override;
  UTextRange<UTF8> HeaderLines() override;
  DataReader& BodyReader() override;
  HTTPResponseReader& ResponseReader() noexcept { return *this; }
  // Once the header block of the final response is complete: the numeric
  // address (libcurl's primary IP: IPv6 without brackets) of the server
  // that the transfer is connected to. Empty when the transfer followed a
  // redirect, since the answer then came from a URL other than the
  // request's; when it may have gone through a proxy (MayGoThroughProxy, or
  // libcurl spoke to one: a TLS proxy's handshake, a CONNECT answered),
  // whose address libcurl would name instead; or when libcurl names none.
  CopiedUString<UTF8> ConnectedAddress() const;

  // The request body (DataReceiver): Begin and End do nothing. Bytes beyond
  // the announced size are refused (InvalidRequestBody): none of the piece
  // is sent, the transfer ends and its connection is closed.
  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

  // The response body (DataReader): Rewind does nothing. Read waits only
  // while nothing of the body has arrived; then it returns what has arrived
  // (with what the connection already holds, as far as the range takes it)
  // or, at the body's end, nothing. When the transfer fails, the bytes
  // received before the failure are returned first, and the failure is
  // raised by the Read after them (and by every later one; AtEnd stays
  // false).
  void Rewind() override;
  bool AtEnd() override;
  void Read(ByteCursor& out) override;

  const HTTPRequestSettings& Settings() const noexcept { return *settings_; }

 private:
  static std::size_t HeaderCallback(char* data, std::size_t size, std::size_t count, void* sender);
  static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* sender);
  static std::size_t ReadCallback(char* data, std::size_t size, std::size_t count, void* sender);
  static int SeekCallback(void* sender, curl_off_t offset, int origin);
  static int SocketOptionCallback(void* sender, curl_socket_t socket, curlsocktype purpose);
  // CURLOPT_SSL_CTX_FUNCTION: SetUpProxyTLSContext for a TLS proxy's
  // context, SetUpTLSContext for the server's (TLSContextOwnerOf); 0,
  // CURLE_SSL_CONNECT_ERROR for a context of neither, or CURLE_FAILED_INIT
  // when anything throws.
  static CURLcode TLSContextCallback(CURL* easy, void* sslContext, void* sender);
  // With m_keepConnection: keeps the socket libcurl closes open (see
  // keptSocket_).
  static int CloseSocketCallback(void* sender, curl_socket_t socket);

  // The interruptor's Check, then the time of the last activity is now.
  void MarkActivity();
  // The interruptor's Check, then curl::Error(28) when the idle time-out
  // has passed since the last activity.
  void CheckIdle();
  // The sender begins to wait for the network on the caller's behalf: the
  // idle time counts from now, so that the caller's own time between two
  // operations never counts as the server's silence.
  void StartWaiting() noexcept;
  // Fails with the reason the request is refused, if it is; and when the
  // body is shorter than announced, refuses it (the transfer ends).
  void CheckRequestComplete();
  // Records the refusal, ends the transfer (its connection is not reused)
  // and throws it.
  [[noreturn]] void Refuse(std::exception_ptr refusal);
  // The longest wait step before the idle time-out runs out, in ms.
  long WaitLimit() const;
  // Drives the transfer until the pending upload is taken or it ends.
  void PushBody(const std::uint8_t* begin, const std::uint8_t* end);
  // One round of a driving loop: wait, perform, and finish when no
  // transfer runs any more.
  void DriveOnce();
  // The wait step of a driving round: none for the first round of a
  // transfer, which has no socket to wait on yet (libcurl asks to be run at
  // once, and waiting would only sleep), else WaitForTransferActivity.
  void WaitStep();
  // The transfer has ended: reads its completion and raises its failure.
  void Finish();
  // Runs the transfer once without waiting, taking what the connection
  // already holds; true when that brought body bytes.
  bool TakeArrived();
  // Drives the transfer until the header block of the final response is
  // complete or the transfer has ended.
  void AwaitHeader();
  // The pending upload runs again from the start of the post buffer.
  void RewindUpload() noexcept;
  // Appends a line of the sender's own (or Content-Type) to both header
  // lists; a caller's header goes to the full list only.
  void Append(const char* line);
  // In a redirect answer, its first Location line: the request it leads to
  // carries the caller's headers only when it stays at the origin of the
  // request's URL.
  void ChooseHeadersForRedirect(const UTextRange<UTF8>& line);
  // The socket of the transfer's connection, -1 when it has none.
  int ActiveSocket() const;
  // The URL the transfer is at, as libcurl has it (its effective URL): the
  // request's, or, once libcurl follows a redirect, the target's, also
  // while it connects there. Empty before any request.
  std::string CurrentURL() const;
  // Before a request: unless every connection and TLS session libcurl kept
  // was set up under this trust, none of them is used again (the handles
  // are replaced by fresh ones with the same options).
  void KeepConnectionsOnlyUnder(const ConnectionTrust& trust);
  // As a TLS context is set up: the trust it is set up under joins what
  // libcurl keeps.
  void NoteConnectionTrust();

  const HTTPRequestSettings* settings_;
  ProgressMakingDataReceiver bodyProgress_;
  std::string headerName_;
  std::string headerValue_;
  StringReceiver valueReceiver_;
  LineFlattener valueFlattener_;
  HeaderLineWriter valueLineWriter_;
  LineMaker valueLineMaker_;
  StringReceiver* openValue_ = nullptr;
  curl::EasyHandle easy_;
  curl::MultiHandle multi_;
  curl::MultiMembership membership_;
  curl::HeaderList headerList_;
  curl::HeaderList ownHeaderList_;  // without the caller's headers, for other origins
  std::string requestURL_;         // as given to libcurl, for a redirect's origin check
  bool redirectAnswer_ = false;    // the answer being received is a redirect (3xx)
  bool locationSeen_ = false;      // its Location line has been seen
  HTTPMethod method_ = HTTPMethod::GET;
  bool needsContentType_ = true;
  std::exception_ptr refusal_;  // why this request is refused: nothing more of it is sent
  bool proxyOptionSet_ = false;  // CURLOPT_PROXY is set for the current request
  bool mayGoThroughProxy_ = false;  // the current request may go through a proxy
  // The latest TLS context of the connection was the proxy's: no server TLS
  // has begun on it yet.
  bool proxyTLSPending_ = false;
  // The latest connection began with a TLS proxy's handshake: the server's
  // TLS runs inside the proxy's.
  bool tunnelledTLS_ = false;
  bool proxyTLSMet_ = false;  // libcurl made a TLS proxy's context for the request
  std::size_t postBufferSize_;
  std::unique_ptr<std::uint8_t[]> postBuffer_;
  std::uint8_t* copyPosition_;
  std::uint8_t* pushedMark_;
  ConstByteCursor pendingUpload_;
  const std::uint8_t* pendingStart_ = nullptr;
  std::uint64_t bodySize_ = 0;
  std::uint64_t bodyGiven_ = 0;  // bytes the caller has pushed
  bool headerComplete_ = false;
  bool finished_ = false;
  bool paused_ = false;  // the body's delivery waits until the reader catches up
  bool performed_ = true;  // false from joining the multi handle to the first perform
  CopiedUString<UTF8> statusLine_;
  CopiedUString<UTF8> headerLines_;
  std::uint8_t responseStorage_[1024];
  ByteBuffer responseBuffer_;
  ConstByteCursor unread_;
  const std::uint8_t* unreadMark_ = nullptr;
  ByteCursor* readTarget_ = nullptr;  // the range of a Read that waits for bytes
  // The transfer's failure, raised once the bytes received before it are read.
  std::exception_ptr failure_;
  char errorBuffer_[CURL_ERROR_SIZE];
  curl_socket_t connectionSocket_ = CURL_SOCKET_BAD;
  // The latest sockets opened for this handle, newest last; a closed one
  // never matches a transfer's ports.
  static constexpr std::size_t kRememberedSockets = 8;
  std::vector<curl_socket_t> openedSockets_;
  SSL* tlsConnection_ = nullptr;
  // With m_keepConnection, the last connection's socket, which libcurl let
  // go of: open until the next connection replaces it or the sender ends.
  SocketHandle keptSocket_;
  // The trust that every TLS connection and session libcurl keeps for this
  // sender was set up under; none before the first TLS context or after
  // they were let go. mixedTrust_: some were set up under another.
  std::unique_ptr<ConnectionTrust> keptTrust_;
  bool mixedTrust_ = false;
  ArrivalTimeBackChannel backChannel_;
  std::int64_t lastActivity_;
};
