/*
 * Builds certificate stacks that share certificates by reference count instead of copying them;
 * copying and joining both rest on PushX509, which takes one reference per element.
 */
#include "crypto/x509/x509_stack.h"

#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {

X509StackPtr& CreateX509Stack(X509StackPtr& out) {
  STACK_OF(X509)* stack = sk_X509_new_null();
  if (stack == nullptr) throw CreateX509StackFailed();
  out.Reset(stack);
  return out;
}

void PushX509(X509StackPtr& stack, X509* certificate) {
  // The reference is taken before the push so that the stack never holds a certificate it does not
  // own.
  if (X509_up_ref(certificate) != 1) throw PushX509Failed();
  if (sk_X509_push(stack.Get(), certificate) <= 0) {
    X509_free(certificate);
    throw PushX509Failed();
  }
}

void AppendX509Stack(X509StackPtr& stack, const STACK_OF(X509) * source) {
  if (source == nullptr) return;
  // The count is fixed before appending, so even a stack appended to itself ends after its
  // original elements.
  const int count = sk_X509_num(source);
  for (int i = 0; i < count; ++i) {
    if (X509* certificate = sk_X509_value(source, i)) PushX509(stack, certificate);
  }
}

X509StackPtr& CopyX509Stack(X509StackPtr& out, const STACK_OF(X509) * source) {
  X509StackPtr stack;
  CreateX509Stack(stack);
  AppendX509Stack(stack, source);
  out = std::move(stack);
  return out;
}

X509StackPtr& JoinX509Stacks(X509StackPtr& out, const STACK_OF(X509) * first,
                             const STACK_OF(X509) * second) {
  X509StackPtr stack;
  CreateX509Stack(stack);
  AppendX509Stack(stack, first);
  AppendX509Stack(stack, second);
  // Replacing out last keeps its old content on a failure and lets either source be the stack that
  // out holds.
  out = std::move(stack);
  return out;
}

}  // namespace OpenSSL
