#include "server/http_response_receiver.h"

#include <string>

#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/ignore_receivers.h"
#include "http/http_request_sender.h"
#include "http/send_headers.h"
#include "server/download_throttling_headers.h"
#include "url/header_field_parsing.h"

void HTTPResponseReceiver::ConnectedTo(const UTextRange<UTF8>&) {}
void HTTPResponseReceiver::Status(int, const UTextRange<UTF8>&) {}
void HTTPResponseReceiver::Header(const UTextRange<UTF8>&, const UTextRange<UTF8>&) {}
DataReceiver& HTTPResponseReceiver::BodyReceiver() { return IgnoreDataReceiver::Instance(); }
void HTTPResponseReceiver::EndResponse() {}

HTTPResponseReceiver& DefaultHTTPResponseReceiver() {
  static HTTPResponseReceiver instance;
  return instance;
}

namespace {

CopiedUString<UTF8> UnexpectedResponseText(int statusCode, const UTextRange<UTF8>& reasonPhrase) {
  CopiedUString<UTF8> text(UTextRange<UTF8>("Unexpected HTTP response: "));
  text += UTextRange<UTF8>(std::to_string(statusCode).c_str());
  text += UTextRange<UTF8>(" ");
  text += reasonPhrase;
  return text;
}

}  // namespace

UnexpectedHTTPResponse::UnexpectedHTTPResponse(int statusCode, const UTextRange<UTF8>& reasonPhrase)
    : ExceptionPL(UnexpectedResponseText(statusCode, reasonPhrase).Text()),
      statusCode_(statusCode),
      reasonPhrase_(reasonPhrase) {}

void HTTP200ResponseReceiver::Status(int statusCode, const UTextRange<UTF8>& reasonPhrase) {
  if (statusCode != 200) throw UnexpectedHTTPResponse(statusCode, reasonPhrase);
}

HTTPResponseMaker::HTTPResponseMaker(HTTPResponse& target) noexcept
    : collector_(collected_), next_(&DefaultHTTPResponseReceiver()), target_(&target) {}

void HTTPResponseMaker::ConnectedTo(const UTextRange<UTF8>& address) {
  target_->connectedAddress = address;
  next_->ConnectedTo(address);
}

void HTTPResponseMaker::Status(int statusCode, const UTextRange<UTF8>& reasonPhrase) {
  collected_.Clear();
  target_->statusCode = statusCode;
  next_->Status(statusCode, reasonPhrase);
}

void HTTPResponseMaker::Header(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) {
  next_->Header(name, value);
  target_->headers.Add(name, value);
}

DataReceiver& HTTPResponseMaker::BodyReceiver() {
  return tee_.Attach(collector_, next_->BodyReceiver());
}

void HTTPResponseMaker::EndResponse() {
  target_->body = collected_;
  next_->EndResponse();
}

void SendHTTPRequest(HTTPMethod method, const CopiedUString<UTF8>& url, DataReader& body,
                     std::uint64_t bodySize, HTTPResponseReceiver& receiver,
                     const HTTPRequestSettings& settings, const HTTPHeaderMap& headers) {
  HTTPRequestSender sender(settings);
  HTTPRequestReceiver& request = sender;
  request.StartRequest(method, url.Text());
  SendHeaders(request, headers);
  AddDownloadThrottlingHeaders(request, settings.m_downloadThrottle);
  TransferData(body, request.BeginBody(bodySize));
  request.EndRequest();
  sender.StatusCode();  // waits for the final response's header block
  receiver.ConnectedTo(sender.ConnectedAddress().Text());
  ForwardHTTPResponse(sender.ResponseReader(), receiver);
}

void GetHTTP(const CopiedUString<UTF8>& url, HTTPResponseReceiver& receiver,
             const HTTPRequestSettings& settings, const HTTPHeaderMap& headers) {
  ConstDataReader empty(nullptr, nullptr);
  SendHTTPRequest(HTTPMethod::GET, url, empty, 0, receiver, settings, headers);
}

void GetHTTP200(const CopiedUString<UTF8>& url, DataReceiver& body,
                const HTTPRequestSettings& settings, const HTTPHeaderMap& headers) {
  HTTP200ResponseReceiver receiver(body);
  GetHTTP(url, receiver, settings, headers);
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The raw header lines as a block of CRLF-ended field lines, read with the
// tolerance RFC 9112 gives a client: LF alone ends a line (a CR in front of
// it is dropped), a line that starts with a blank continues the field before
// it (obs-fold), the fold and the blanks around it becoming one space, and a
// continuation line with no field before it is dropped. A CR alone at the
// start of a line is skipped; the first empty line ends the block.
std::string HeaderFieldLines(const UTextRange<UTF8>& lines) {
  std::string block;
  const char* cursor = lines.begin();
  const char* const end = lines.end();
  while (cursor != end) {
    const char* lineEnd = cursor;
    while (lineEnd != end && *lineEnd != '\n') ++lineEnd;
    const char* const next = lineEnd == end ? end : lineEnd + 1;
    if (lineEnd != cursor && *(lineEnd - 1) == '\r') --lineEnd;
    while (cursor != lineEnd && *cursor == '\r') ++cursor;
    if (cursor == lineEnd) break;
    if (IsBlank(*cursor)) {
      if (!block.empty()) {
        block.resize(block.size() - 2);  // the CRLF of the field it continues
        while (!block.empty() && IsBlank(block.back())) block.pop_back();
        while (cursor != lineEnd && IsBlank(*cursor)) ++cursor;
        block += ' ';
        block.append(cursor, lineEnd);
        block += "\r\n";
      }
    } else {
      block.append(cursor, lineEnd);
      block += "\r\n";
    }
    cursor = next;
  }
  return block;
}

}  // namespace

void ForwardHTTPResponse(HTTPResponseReader& reader, HTTPResponseReceiver& receiver) {
  receiver.Status(static_cast<int>(reader.StatusCode()), reader.ReasonPhrase());
  const std::string block = HeaderFieldLines(reader.HeaderLines());
  const char* cursor = block.data();
  const char* const end = block.data() + block.size();
  while (cursor != end) {
    const auto field = zx::ParseHeaderField(cursor, end);
    if (field) {
      receiver.Header(field->name, field->value);
    } else {
      // A line that is no header field (a blank before the colon, which
      // some proxies add, a control byte in the value) is passed over: the
      // fields around it still count, as they do for any other reader of
      // the answer. Every line of the block ends in LF.
      while (cursor != end && *cursor++ != '\n') {
      }
    }
  }
  TransferData(reader.BodyReader(), receiver.BodyReceiver());
  receiver.EndResponse();
}

CopiedUString<UTF8> UnsignedDecimalText(std::uint64_t number) {
  return CopiedUString<UTF8>(UTextRange<UTF8>(std::to_string(number).c_str()));
}
