/*
 * Collects two header fields of a part, then chooses the body's receiver from them at the end of
 * the headers: the transfer decoder leading to the signature maker, or the ignoring receiver.
 * Begin resets both values, so nothing carries over from the part before.
 */
#include "crypto/mime/signature_maker.h"

#include <string_view>

#include "base/pipeline/data_filter.h"
#include "base/pipeline/ignore_receivers.h"
#include "crypto/mime/media_codes.h"

void SignatureMaker::Begin(std::uint64_t) {
  contentType_.Reset(kMediaTextPlain);
  encoding_.Clear();
}

DataReceiver& SignatureMaker::HeaderField(std::uint64_t, const char* nameBegin,
                                          const char* nameEnd) {
  const std::string_view name(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
  if (name == "content-type") return contentTypeTokens_.SetReceiver(&contentType_);
  if (name == "content-transfer-encoding") {
    // A repeated field replaces the earlier value instead of adding to it.
    encoding_.Clear();
    return encodingFiller_.Attach(encoding_.Fillable(), DataFilter::Identity());
  }
  return IgnoreDataReceiver::Instance();
}

void SignatureMaker::EndOfField(std::uint64_t) {}

LineReceiver& SignatureMaker::EndOfHeaders(std::uint64_t) {
  if (contentType_.MediaCode() != kMediaApplicationPkcs7Signature) {
    return IgnoreLineReceiver::Instance();
  }
  return decoder_.DecoderFor(encoding_.Text(), signature_.Bind(verifier_));
}

void SignatureMaker::End(std::uint64_t) {}
