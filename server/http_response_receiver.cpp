#include "server/http_response_receiver.h"

#include <boost/system/system_error.hpp>
#include <string>

#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/ignore_receivers.h"
#include "http/http_request_sender.h"
#include "http/send_headers.h"
#include "server/download_throttling_headers.h"
#include "url/header_field_parsing.h"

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

void ForwardHTTPResponse(HTTPResponseReader& reader, HTTPResponseReceiver& receiver) {
  receiver.Status(static_cast<int>(reader.StatusCode()), reader.ReasonPhrase());
  const UTextRange<UTF8> lines = reader.HeaderLines();
  const char* cursor = lines.begin();
  const char* const end = lines.end();
  while (cursor != end) {
    if (*cursor == '\r') {
      if (end - cursor >= 2 && cursor[1] == '\n') break;
      ++cursor;
      continue;
    }
    const auto field = zx::ParseHeaderField(cursor, end);
    if (!field) throw boost::system::system_error(field.error());
    receiver.Header(field->name, field->value);
  }
  TransferData(reader.BodyReader(), receiver.BodyReceiver());
  receiver.EndResponse();
}

CopiedUString<UTF8> UnsignedDecimalText(std::uint64_t number) {
  return CopiedUString<UTF8>(UTextRange<UTF8>(std::to_string(number).c_str()));
}
