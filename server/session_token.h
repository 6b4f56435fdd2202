// SessionToken: the opaque credential the server hands out at login, at most
// 128 bytes, with the monotonic time at which the object was made.
#pragma once

#include <cstdint>
#include <memory>

#include "base/strings/copied_ustring.h"
#include "base/errors/exception_pl.h"
#include "base/json/json_value.h"
#include "base/json/json_writer.h"
#include "base/sync/sharing_ptr.h"

class InvalidSessionToken : public ExceptionPL {
 public:
  InvalidSessionToken();
  OXL_EXCEPTION_TYPE_NAME("InvalidSessionToken")
};

class SessionToken {
 public:
  static constexpr std::size_t kMaximumLength = 128;

  // A copy of the text; longer than 128 bytes throws InvalidSessionToken.
  explicit SessionToken(const UTextRange<UTF8>& text);
  // A new random token: the Base64 text of 64 random bytes (88 characters).
  SessionToken();

  const CopiedUString<UTF8>& Text() const noexcept { return text_; }
  std::int64_t CreationTime() const noexcept { return creationTime_; }

  // Replaces the text and restamps the creation time; longer than 128 bytes
  // throws InvalidSessionToken and keeps the token as it was.
  void Assign(const UTextRange<UTF8>& text);

 private:
  CopiedUString<UTF8> text_;
  std::int64_t creationTime_;
};

// An optional token, owned by its holder.
using SessionTokenPtr = std::unique_ptr<SessionToken>;

// A deep copy of the holder's token, or none.
SessionTokenPtr CopySessionToken(const SessionTokenPtr& token);
// Releases the holder's token.
void DeleteSessionToken(SessionTokenPtr& token) noexcept;

// Writes the token's text as one JSON string.
void WriteSessionToken(JSONWriter& writer, const SessionToken& token);
// Reads a JSON string into the token (text and a new creation time); more
// than 128 bytes throws InvalidSessionToken, another kind the JSON type error.
void ReadSessionToken(const SharingPtr<JSONValue>& value, SessionToken& token);
// A JSON null releases the held token; otherwise a token read from the
// value replaces it.
void ReadSessionTokenValue(const SharingPtr<JSONValue>& value, SessionTokenPtr& token);
