// Whole exchanges in one call: SendHTTPRequest sends a request and pushes
// its response, event by event, into an HTTPResponseReceiver. Receivers
// decide what a response is for: HTTP200ResponseReceiver insists on 200 and
// streams the body on; HTTPResponseMaker collects the status, headers and
// body text into an HTTPResponse.
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/pipeline/data_reader.h"
#include "base/pipeline/data_receiver.h"
#include "base/pipeline/data_tee.h"
#include "base/errors/exception_pl.h"
#include "http/http_request_settings.h"
#include "http/http_response_reader.h"
#include "url/http_header_map.h"
#include "url/http_method.h"
#include "server/whole_body.h"

// The base receiver: every event does nothing, the body goes to the
// process-wide IgnoreDataReceiver.
class HTTPResponseReceiver {
 public:
  virtual ~HTTPResponseReceiver() = default;
  // Before Status, from SendHTTPRequest: the numeric address the exchange
  // reached (HTTPRequestSender::ConnectedAddress), empty when unknown.
  virtual void ConnectedTo(const UTextRange<UTF8>& address);
  virtual void Status(int statusCode, const UTextRange<UTF8>& reasonPhrase);
  virtual void Header(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value);
  virtual DataReceiver& BodyReceiver();
  virtual void EndResponse();
};

// One process-wide base receiver, made on first use.
HTTPResponseReceiver& DefaultHTTPResponseReceiver();

// A status other than the one a caller insists on.
class UnexpectedHTTPResponse : public ExceptionPL {
 public:
  // "Unexpected HTTP response: {statusCode} {reasonPhrase}".
  UnexpectedHTTPResponse(int statusCode, const UTextRange<UTF8>& reasonPhrase);
  UnexpectedHTTPResponse(const UnexpectedHTTPResponse& other) = default;
  OXL_EXCEPTION_TYPE_NAME("UnexpectedHTTPResponse")
  int StatusCode() const noexcept { return statusCode_; }
  UTextRange<UTF8> ReasonPhrase() const noexcept { return reasonPhrase_; }

 private:
  int statusCode_;
  CopiedUString<UTF8> reasonPhrase_;
};

// Status 200 streams the body into the held receiver; any other status
// raises UnexpectedHTTPResponse before a body byte is passed on.
class HTTP200ResponseReceiver : public HTTPResponseReceiver {
 public:
  explicit HTTP200ResponseReceiver(DataReceiver& body) noexcept : body_(&body) {}
  void Status(int statusCode, const UTextRange<UTF8>& reasonPhrase) override;
  DataReceiver& BodyReceiver() override { return *body_; }

 private:
  DataReceiver* body_;
};

// A response as one record.
struct HTTPResponse {
  int statusCode = 0;
  HTTPHeaderMap headers;
  CopiedUString<UTF8> body;
  CopiedUString<UTF8> connectedAddress;  // see HTTPResponseReceiver::ConnectedTo
};

// Fills an HTTPResponse and passes every event on to
// DefaultHTTPResponseReceiver(); repeated header names keep every value. A
// body past kWholeBodyLimit raises WholeBodyTooLarge.
class HTTPResponseMaker : public HTTPResponseReceiver {
 public:
  explicit HTTPResponseMaker(HTTPResponse& target) noexcept;
  void ConnectedTo(const UTextRange<UTF8>& address) override;
  void Status(int statusCode, const UTextRange<UTF8>& reasonPhrase) override;
  void Header(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) override;
  // A tee into the collected text and the next receiver's body receiver.
  DataReceiver& BodyReceiver() override;
  void EndResponse() override;

 private:
  CopiedUString<UTF8> collected_;
  WholeBodyCollector collector_;
  DataTee2 tee_;
  HTTPResponseReceiver* next_;
  HTTPResponse* target_;
};

// One complete exchange through a sender of its own over the settings:
// start, the headers of the map, the throttling headers, the body (size
// bytes from the reader), the end; then, once the response's header block
// is in, the address the exchange reached, and the response forwarded into
// the receiver. Failures of the sender pass out unchanged.
void SendHTTPRequest(HTTPMethod method, const CopiedUString<UTF8>& url, DataReader& body,
                     std::uint64_t bodySize, HTTPResponseReceiver& receiver,
                     const HTTPRequestSettings& settings, const HTTPHeaderMap& headers);
// A GET with an empty body.
void GetHTTP(const CopiedUString<UTF8>& url, HTTPResponseReceiver& receiver,
             const HTTPRequestSettings& settings, const HTTPHeaderMap& headers);
// A GET whose body, after a 200, streams into the receiver; any other
// status raises UnexpectedHTTPResponse.
void GetHTTP200(const CopiedUString<UTF8>& url, DataReceiver& body,
                const HTTPRequestSettings& settings, const HTTPHeaderMap& headers);
// Replays a read response: Status, each header field (RFC 7230) in order,
// the body, EndResponse. The header block is read as RFC 9112 lets a client
// read it: LF alone ends a line, and a folded field (obs-fold) is joined with
// one space. A header line the parser rejects is passed over.
void ForwardHTTPResponse(HTTPResponseReader& reader, HTTPResponseReceiver& receiver);

// The decimal digits of the number, at least one.
CopiedUString<UTF8> UnsignedDecimalText(std::uint64_t number);
