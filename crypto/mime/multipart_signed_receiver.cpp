/*
 * Gives every callback a do-nothing default: empty Begin and End, and the ignoring line receiver
 * for all parts, so a subclass overrides just what it needs.
 */
#include "crypto/mime/multipart_signed_receiver.h"

#include "base/pipeline/ignore_receivers.h"

MultipartSignedReceiver::~MultipartSignedReceiver() = default;

void MultipartSignedReceiver::Begin() {}

LineReceiver& MultipartSignedReceiver::Content(DigestNIDSet) {
  return IgnoreLineReceiver::Instance();
}

LineReceiver& MultipartSignedReceiver::Signature() { return IgnoreLineReceiver::Instance(); }

void MultipartSignedReceiver::End() {}

LineReceiver& MultipartSignedSignatureIgnorer::Content(DigestNIDSet) { return *content_; }
