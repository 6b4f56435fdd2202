/*
 * Copies and collects signed attributes and encodes them in two passes, one to measure and one to
 * write. Both passes go through the same encoder, so the size reported beforehand matches what is
 * written for an unchanged stack.
 */
#include "crypto/x509/x509_attribute.h"

#include <openssl/pkcs7.h>

#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {
namespace {

// A null out only measures. An empty stack still encodes to the two octets of an empty SET, so a
// size of 0 or less means failure.
int EncodeAsSignedAttributes(const STACK_OF(X509_ATTRIBUTE) * stack, unsigned char** out) {
  return ASN1_item_i2d(reinterpret_cast<const ASN1_VALUE*>(stack), out,
                       ASN1_ITEM_rptr(PKCS7_ATTR_SIGN));
}

}  // namespace

X509AttributePtr& DuplicateX509Attribute(X509AttributePtr& out, const X509_ATTRIBUTE* attribute) {
  X509_ATTRIBUTE* copy = X509_ATTRIBUTE_dup(attribute);
  if (copy == nullptr) throw DuplicateX509AttributeFailed();
  out.Reset(copy);
  return out;
}

X509AttributeStackPtr& CreateX509AttributeStack(X509AttributeStackPtr& out) {
  STACK_OF(X509_ATTRIBUTE)* stack = sk_X509_ATTRIBUTE_new_null();
  if (stack == nullptr) throw CreateX509AttributeStackFailed();
  out.Reset(stack);
  return out;
}

void PushX509Attribute(X509AttributeStackPtr& stack, X509AttributePtr attribute) {
  if (stack.IsEmpty() || sk_X509_ATTRIBUTE_push(stack.Get(), attribute.Get()) <= 0) {
    throw X509_ATTRIBUTE_push_Failed();
  }
  // Only now does the stack own the attribute: releasing earlier would leak it on a failed push,
  // not releasing would free it twice.
  attribute.Release();
}

int X509AttributeStackWrittenSize(const STACK_OF(X509_ATTRIBUTE) * stack) {
  const int size = EncodeAsSignedAttributes(stack, nullptr);
  if (size <= 0) throw X509AttributeStackWrittenSizeBoundFailed();
  return size;
}

void WriteX509AttributeStack(ByteCursor& cursor, const STACK_OF(X509_ATTRIBUTE) * stack) {
  const int size = EncodeAsSignedAttributes(stack, nullptr);
  if (size <= 0 || static_cast<std::size_t>(size) > cursor.Room()) {
    throw WriteX509AttributeStackFailed();
  }
  // The encoder advances this copy, so the cursor itself moves only after the whole write has
  // succeeded.
  unsigned char* position = cursor.position;
  if (EncodeAsSignedAttributes(stack, &position) != size) throw WriteX509AttributeStackFailed();
  cursor.position = position;
}

}  // namespace OpenSSL
