// The standard request headers of a data source.
#include <string>

#include "base/codecs/base64.h"
#include "server/database_version.h"
#include "server/server_data_source.h"

HTTPHeaderMap ServerDataSource::BaseRequestHeaders() const {
  // Read afresh on each call, so what a login changes through Parameters() shows in the next
  // headers.
  const ServerConnectionParameters& p = parameters_;
  HTTPHeaderMap headers;
  headers.Add("Accept", "application/octet-stream");
  headers.Add("Accept-Encoding", p.m_compression ? "deflate" : "identity");
  if (p.m_mutualTLS) headers.Add("x-voq-varrow-mtls-authenticated", "true");
  if (p.m_windowsAuthentication) headers.Add("PrincipalName", "get");
  // Only a null pointer leaves the header out.
  if (p.m_sessionToken != nullptr) {
    const CopiedUString<UTF8>& token = p.m_sessionToken->Text();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(token.begin());
    // Encodes the token's bytes without a terminator: "abc" becomes "YWJj".
    const std::string encoded = Base64Encode(bytes, bytes + token.Length());
    headers.Add("SessionToken", UTextRange<UTF8>(std::string_view(encoded)));
  }
  return headers;
}

HTTPHeaderMap ServerDataSource::APIRequestHeaders() const {
  HTTPHeaderMap headers = BaseRequestHeaders();
  // The version comes from the shared instance, not from the parameters, so it does not depend on
  // the server addressed.
  headers.Add("DatabaseVersion", DatabaseVersion::Instance().Text());
  return headers;
}
