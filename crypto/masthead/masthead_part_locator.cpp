/*
 * Notes where each part's body starts when its headers end, and files the range under a media type
 * and Content-ID when the part ends. A multipart/signed part feeds its inner entity back into this
 * same object, so the inner headers and body start are the ones recorded. Bind must come first, as
 * End writes through the ranges pointer.
 */
#include "crypto/masthead/masthead_part_locator.h"

#include <limits>
#include <string_view>

#include "base/numerals/overflow_checks.h"
#include "base/pipeline/ascii_case_filters.h"
#include "base/pipeline/ignore_receivers.h"
#include "crypto/mime/media_codes.h"

MastheadPartLocator& MastheadPartLocator::Bind(MastheadPartRanges* ranges) {
  nested_.Clear();
  ranges_ = ranges;
  *ranges_ = MastheadPartRanges();
  mediaCode_ = 0;
  contentType_.Reset(kMediaTextPlain);
  contentID_.Clear();
  return *this;
}

void MastheadPartLocator::Begin(std::uint64_t) {
  contentType_.Reset(kMediaTextPlain);
  contentID_.Clear();
}

DataReceiver& MastheadPartLocator::HeaderField(std::uint64_t, const char* nameBegin,
                                               const char* nameEnd) {
  const std::string_view name(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
  if (name == "content-type") return contentTypeTokens_.SetReceiver(&contentType_);
  if (name == "content-id") {
    contentID_.Clear();
    // Lowered on the way in, so End can compare with lower-case names.
    return contentIDFiller_.Attach(contentID_.Fillable(), Ascii::CaseLoweringFilter::Instance());
  }
  return IgnoreDataReceiver::Instance();
}

void MastheadPartLocator::EndOfField(std::uint64_t) {}

LineReceiver& MastheadPartLocator::EndOfHeaders(std::uint64_t bodyStart) {
  mediaCode_ = contentType_.MediaCode();
  if (mediaCode_ == kMediaMultipartSigned) {
    return nested_.PushSignedContent(this, contentType_.Boundary());
  }
  // Not set for a signed part, whose inner entity sets it instead.
  bodyStart_ = bodyStart;
  return IgnoreLineReceiver::Instance();
}

void MastheadPartLocator::End(std::uint64_t offset) {
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  // Tested before the casts below, which would turn 4294967296 into 0. It applies to ignored parts
  // as well.
  if (offset > kLimit || bodyStart_ > kLimit) throw RequiredValueWouldOverflow();
  MastheadPartRange* range = nullptr;
  if (mediaCode_ == kMediaTextPlain) {
    const std::string_view id = contentID_.Text();
    range = &ranges_->ranges[id == "operator-list"            ? MastheadPartRanges::kOperatorList
                             : id == "encryption-certificate" ? MastheadPartRanges::kEncryptionCertificate
                                                              : MastheadPartRanges::kUnnamedText];
  } else if (mediaCode_ == kMediaImageXBmp) {
    range = &ranges_->ranges[MastheadPartRanges::kImage];
  } else if (mediaCode_ == kMediaMultipartSigned) {
    nested_.PopSignedContent();
  }
  // Stays null for ignored and signed parts, so the end of a signed wrapper leaves the inner
  // part's range alone. A body from 1200 to 1500 is stored as those two offsets, end exclusive.
  if (range != nullptr) {
    range->begin = static_cast<std::uint32_t>(bodyStart_);
    range->end = static_cast<std::uint32_t>(offset);
  }
  // Only a multipart/signed part encloses another: the part that ends next
  // without a media code of its own is one.
  mediaCode_ = kMediaMultipartSigned;
}
