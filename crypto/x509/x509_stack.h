// Certificate stacks: each holder owns one reference of every element.
// Failures throw CreateX509StackFailed and PushX509Failed.
#pragma once

#include <openssl/x509.h>

#include "crypto/openssl/openssl_holders.h"

namespace OpenSSL {

// A new empty stack.
X509StackPtr& CreateX509Stack(X509StackPtr& out);

// Appends one more reference of the certificate at the end; when the append
// fails, the reference is dropped again.
void PushX509(X509StackPtr& stack, X509* certificate);

// Appends every non-null element of the source, in order; null appends
// nothing.
void AppendX509Stack(X509StackPtr& stack, const STACK_OF(X509) * source);

// A new stack with the elements of the source (null: empty).
X509StackPtr& CopyX509Stack(X509StackPtr& out, const STACK_OF(X509) * source);

// A new stack with the elements of the first stack, then the second's.
X509StackPtr& JoinX509Stacks(X509StackPtr& out, const STACK_OF(X509) * first,
                             const STACK_OF(X509) * second);

}  // namespace OpenSSL
