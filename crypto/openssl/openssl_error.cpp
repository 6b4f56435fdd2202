/*
 * Captures OpenSSL's queued codes when an exception is constructed and words them only on demand.
 * The constructors drain the queue, what() builds the text once and caches it, and Message()
 * converts that cached text.
 */
#include "crypto/openssl/openssl_error.h"

#include <cstdio>
#include <utility>

#include <openssl/err.h>

#include "base/errors/utf_conversions.h"

namespace OpenSSL {

std::string ReasonText(unsigned long code) {
  if (const char* reason = ERR_reason_error_string(code)) return reason;
  char text[80];
  std::snprintf(text, sizeof text, "Error reason string is null, code = %lu.\n", code);
  return text;
}

}  // namespace OpenSSL

OpenSSLError::OpenSSLError() noexcept : codes_(OpenSSL::TakeQueuedErrors()) {}

OpenSSLError::OpenSSLError(std::string detail) noexcept
    : codes_(OpenSSL::TakeQueuedErrors()), detail_(std::move(detail)) {}

// Clones the cached text, because each object owns its own, and copies the codes without touching
// the queue.
OpenSSLError::OpenSSLError(const OpenSSLError& other)
    : DebuggableException(other),
      codes_(other.codes_),
      detail_(other.detail_),
      narrow_(other.narrow_ ? std::make_unique<std::string>(*other.narrow_) : nullptr),
      message_(other.message_) {}

OpenSSLError& OpenSSLError::operator=(const OpenSSLError& other) {
  if (this == &other) return *this;
  // These copies can run out of memory, so they are made before any member changes; a failure here
  // leaves the object as it was.
  auto narrow = other.narrow_ ? std::make_unique<std::string>(*other.narrow_) : nullptr;
  CopiedUString<UTF8> message(other.message_);
  std::string detail(other.detail_);
  DebuggableException::operator=(other);
  codes_ = other.codes_;
  detail_ = std::move(detail);
  narrow_ = std::move(narrow);
  message_ = std::move(message);
  return *this;
}

OpenSSLError::~OpenSSLError() = default;

const char* OpenSSLError::what() const noexcept {
  try {
    if (!narrow_) narrow_ = std::make_unique<std::string>();
    if (narrow_->empty()) {
      if (codes_.count == 0 && detail_.empty()) {
        *narrow_ = TypeName();
      } else {
        // Detail "D" with one code whose reason is "R" gives "D; R (OpenSSLError)".
        std::string text = detail_;
        for (std::size_t i = 0; i < codes_.count; ++i) {
          if (i > 0 || !detail_.empty()) text += "; ";
          text += OpenSSL::ReasonText(codes_.codes[i]);
        }
        text += " (";
        text += TypeName();
        text += ")";
        *narrow_ = std::move(text);
      }
    }
    return narrow_->c_str();
  } catch (...) {
    // Nothing may leave a noexcept function, so a failed allocation yields the bare type name;
    // narrow_ is still null or empty, and the next call tries again.
    return TypeName();
  }
}

UTextRange<UTF8> OpenSSLError::Message() const {
  try {
    message_ = UTF16ToUTF8(AnsiToUTF16(UTextRange<UTF8>(what())));
  } catch (...) {
    message_ = CopiedUString<UTF8>(TypeName());
  }
  return message_.Text();
}
