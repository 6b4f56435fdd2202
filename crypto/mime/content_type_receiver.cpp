/*
 * Splits a Content-Type value into a media code and the parameters it knows. The tokenizer calls
 * Atom for the receiver of the next piece and Delimiter after it; lastDelimiter_ holds the
 * delimiter before the current piece and so tells what that piece is. In "text/html;
 * charset=UTF-8" the pieces are the type, the subtype, a parameter name and its value, stored as
 * "utf-8".
 */
#include "crypto/mime/content_type_receiver.h"

#include "base/pipeline/ascii_case_filters.h"
#include "base/pipeline/data_filter.h"
#include "base/pipeline/ignore_receivers.h"
#include "crypto/mime/invalid_mime_data.h"
#include "crypto/mime/media_codes.h"

namespace {

constexpr ByteSet kContentTypeDelimiters("/=");

}  // namespace

ContentTypeReceiver::ContentTypeReceiver() noexcept { SetExtraDelimiters(&kContentTypeDelimiters); }

void ContentTypeReceiver::Reset(int defaultCode) {
  token_.Clear();
  boundary_.Clear();
  typeParameter_.Clear();
  charset_.Clear();
  protocol_.Clear();
  micalg_.clear();
  lastDelimiter_ = ' ';
  code_ = defaultCode;
  // Derived from the default code, so that type and code agree before a token is read.
  type_ = defaultCode / kMediaTypeCodeFactor;
}

// A value without a subtype keeps this default code, since only a token after a slash replaces it.
void ContentTypeReceiver::Begin() { Reset(kMediaTextPlain); }

void ContentTypeReceiver::TakeToken() {
  switch (lastDelimiter_) {
    case ' ':
      type_ = MediaTypeCode(token_.Text());
      break;
    case '/':
      code_ = MediaSubtypeCode(type_, token_.Text());
      break;
    // Parameter names and values need no work here: Atom uses the name when the value begins, and
    // the value goes straight to its own receiver.
    case ';':
    case '=':
      break;
    default:
      // An unexpected delimiter is stored first and rejected at the next step, be it an atom,
      // another delimiter or the end.
      throw InvalidMIMEData();
  }
}

void ContentTypeReceiver::Delimiter(char delimiter) {
  TakeToken();
  lastDelimiter_ = delimiter;
}

DataReceiver& ContentTypeReceiver::Atom() {
  switch (lastDelimiter_) {
    case ' ':
    case '/':
    case ';':
      return filler_.Attach(token_.Fillable(), Ascii::CaseLoweringFilter::Instance());
    case '=':
      // The token still holds the parameter's name, because the value is not written into it.
      return Parameter(token_.Text());
    default:
      throw InvalidMIMEData();
  }
}

void ContentTypeReceiver::End() { TakeToken(); }

DataReceiver& ContentTypeReceiver::Parameter(std::string_view name) {
  // Boundaries are case-sensitive in MIME, so the bytes are kept as they are, while a charset name
  // is lowered.
  if (name == "boundary") return filler_.Attach(boundary_.Fillable(), DataFilter::Identity());
  if (name == "type") return filler_.Attach(typeParameter_.Fillable(), DataFilter::Identity());
  if (name == "charset") {
    return filler_.Attach(charset_.Fillable(), Ascii::CaseLoweringFilter::Instance());
  }
  if (name == "micalg") return micalgNames_.SetTarget(micalg_);
  if (name == "protocol") return filler_.Attach(protocol_.Fillable(), DataFilter::Identity());
  // An unknown parameter still needs a receiver for its value, which is discarded.
  return IgnoreDataReceiver::Instance();
}
