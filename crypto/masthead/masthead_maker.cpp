/*
 * Passes an entity's header fields on and, once they end, chooses by media type who reads the
 * body. A multipart/related body goes to the part receiver, while a multipart/signed one leads
 * back to this same object for its inner entity. Bind must come before any event.
 */
#include "crypto/masthead/masthead_maker.h"

#include <string_view>

#include "base/strings/ascii.h"
#include "crypto/masthead/not_a_masthead.h"
#include "crypto/mime/media_codes.h"

MastheadMaker& MastheadMaker::Bind(MastheadHeaderReceiver* headers, LineReceiver* parts) {
  mediaCode_ = 0;
  contentType_.Reset(kMediaTextPlain);
  nested_.Clear();
  headers_ = headers;
  parts_ = parts;
  headers_->Begin();
  return *this;
}

void MastheadMaker::Begin(std::uint64_t) {
  // Without a Content-Type field the entity stays text/plain, which EndOfHeaders refuses.
  contentType_.Reset(kMediaTextPlain);
  headers_->Begin();
}

DataReceiver& MastheadMaker::HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                                         const char* nameEnd) {
  const std::string_view name(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
  if (name == "content-type") return contentTypeTokens_.SetReceiver(&contentType_);
  return headers_->HeaderField(fieldStart, name);
}

void MastheadMaker::EndOfField(std::uint64_t) {}

LineReceiver& MastheadMaker::EndOfHeaders(std::uint64_t) {
  mediaCode_ = contentType_.MediaCode();
  if (mediaCode_ == kMediaMultipartRelated) {
    const std::string_view type = contentType_.TypeParameter();
    // A missing type parameter is refused like a wrong one, before any part is read.
    if (type.empty() ||
        !Ascii::EqualIgnoringCase(UTextRange<UTF8>(type), UTextRange<UTF8>(kMastheadMediaType))) {
      throw NotAMasthead();
    }
    return nested_.PushMultipart(parts_, contentType_.Boundary());
  }
  if (mediaCode_ == kMediaMultipartSigned) {
    return nested_.PushSignedContent(this, contentType_.Boundary());
  }
  throw NotAMasthead();
}

// For signed around related, the inner End pops the multipart and leaves the signed code, so the
// outer End then pops the signed content.
void MastheadMaker::End(std::uint64_t) {
  if (mediaCode_ == kMediaMultipartRelated) {
    nested_.PopMultipart();
  } else if (mediaCode_ == kMediaMultipartSigned) {
    nested_.PopSignedContent();
  }
  // Only a multipart/signed entity encloses another: the entity that ends
  // next, if any, is one.
  mediaCode_ = kMediaMultipartSigned;
}
