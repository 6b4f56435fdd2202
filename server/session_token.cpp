/*
 * Makes, replaces, copies and reads session tokens, keeping the length limit and the creation time
 * in step with the text. Text from outside passes the length test before it is stored, and the
 * JSON readers reach that test through Assign. A generated token skips it, since its length is
 * fixed below the limit.
 */
#include "server/session_token.h"

#include <cstdint>
#include <string>
#include <vector>

#include "base/codecs/base64.h"
#include "base/time/clocks.h"
#include "base/json/json_access.h"
#include "crypto/openssl/random_bytes.h"

namespace {

void RequireTokenLength(const UTextRange<UTF8>& text) {
  if (text.Length() > SessionToken::kMaximumLength) throw InvalidSessionToken();
}

}  // namespace

InvalidSessionToken::InvalidSessionToken() : ExceptionPL("Invalid session token") {}

SessionToken::SessionToken(const UTextRange<UTF8>& text) : creationTime_(CurrentMonotonicTime()) {
  RequireTokenLength(text);
  text_ = text;
}

SessionToken::SessionToken() : creationTime_(CurrentMonotonicTime()) {
  const std::vector<std::uint8_t> bytes = OpenSSL::RandomBytes(64);
  const std::string text = Base64Encode(bytes.data(), bytes.data() + bytes.size());
  text_ = UTextRange<UTF8>(std::string_view(text));
}

void SessionToken::Assign(const UTextRange<UTF8>& text) {
  const std::int64_t now = CurrentMonotonicTime();
  // Tested before either member changes, so a refused text cannot leave a new time on the old
  // token.
  RequireTokenLength(text);
  text_ = text;
  creationTime_ = now;
}

// The copy keeps the original's creation time; it does not count as a newly made token.
SessionTokenPtr CopySessionToken(const SessionTokenPtr& token) {
  return token == nullptr ? nullptr : std::make_unique<SessionToken>(*token);
}

void DeleteSessionToken(SessionTokenPtr& token) noexcept { token.reset(); }

void WriteSessionToken(JSONWriter& writer, const SessionToken& token) { writer.String(token.Text()); }

void ReadSessionToken(const SharingPtr<JSONValue>& value, SessionToken& token) {
  CopiedUString<UTF8> text;
  GetJSONStringValue(value, text);
  token.Assign(text);
}

void ReadSessionTokenValue(const SharingPtr<JSONValue>& value, SessionTokenPtr& token) {
  if (value->IsNull()) {
    token.reset();
    return;
  }
  // The value is read into a separate token first, so a wrong JSON type or an overlong text leaves
  // the held token in place.
  auto fresh = std::make_unique<SessionToken>(UTextRange<UTF8>());
  ReadSessionToken(value, *fresh);
  token = std::move(fresh);
}
