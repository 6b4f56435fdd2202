/*
 * Drives one request through a sender in a fixed order: start, headers, body, end. Only then is
 * the response read and copied into plain strings. Nothing is caught here, so a failure at any
 * step reaches the test as an exception.
 */
#include "tests/http/sender_test_support.h"

#include <algorithm>

#include "http/send_headers.h"
#include "tests/http/test_server.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

}  // namespace

Exchanged Exchange(HTTPRequestSender& sender, HTTPMethod method, const std::string& url,
                   const HeaderList& headers, const std::string& body, std::size_t piece,
                   const char* contentType) {
  sender.StartRequest(method, Text(url));
  for (const auto& [name, value] : headers) SendHeader(sender, Text(name), Text(value));
  // The body is begun even when it is empty, with size 0; the receiver is then left untouched.
  DataReceiver& receiver = contentType == nullptr
                               ? sender.BeginBody(body.size())
                               : sender.BeginTypedBody(body.size(), Text(contentType));
  if (!body.empty()) {
    receiver.Begin();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    // With the default piece, 150000 bytes go out as 65536, 65536 and 18928, the minimum cutting
    // the last one at the body's end. A piece of 0 would never advance.
    for (std::size_t at = 0; at < body.size(); at += piece) {
      receiver.Receive(bytes + at, bytes + std::min(body.size(), at + piece));
    }
    receiver.End();
  }
  sender.EndRequest();

  Exchanged result;
  HTTPResponseReader& response = sender.ResponseReader();
  result.status = response.StatusCode();
  const UTextRange<UTF8> reason = response.ReasonPhrase();
  result.reason.assign(reason.begin(), reason.end());
  DataReader& reader = response.BodyReader();
  std::uint8_t buffer[10000];
  while (reader.HasMore()) {
    // A new cursor each round reuses the buffer from its start; how far Read moved the position
    // tells how many bytes to append.
    ByteCursor out{buffer, buffer + sizeof buffer};
    reader.Read(out);
    result.body.append(reinterpret_cast<const char*>(buffer),
                       static_cast<std::size_t>(out.position - buffer));
  }
  const UTextRange<UTF8> lines = response.HeaderLines();
  result.headerLines.assign(lines.begin(), lines.end());
  return result;
}

std::unique_ptr<HTTPRequestSettings> TrustingSettings() {
  auto settings = std::make_unique<HTTPRequestSettings>();
  const std::string ca = TestCertificateDirectory() + "/ca.pem";
  settings->m_caFile = std::make_unique<FileLocation>(UTextRange<UTF8>(std::string_view(ca)));
  return settings;
}
