// Signed attributes: ownership-safe copies and stacks, and the DER of a
// stack as the SET OF attributes that a signature covers (PKCS7_ATTR_SIGN:
// the elements in DER order).
#pragma once

#include <openssl/x509.h>

#include "base/strings/byte_cursor.h"
#include "crypto/openssl/openssl_holders.h"

namespace OpenSSL {

// X509_ATTRIBUTE_dup. Throws DuplicateX509AttributeFailed.
X509AttributePtr& DuplicateX509Attribute(X509AttributePtr& out, const X509_ATTRIBUTE* attribute);

// A new empty stack. Throws CreateX509AttributeStackFailed.
X509AttributeStackPtr& CreateX509AttributeStack(X509AttributeStackPtr& out);

// Appends the attribute, which the stack owns from then on; when the append
// fails, the attribute is freed and X509_ATTRIBUTE_push_Failed thrown.
void PushX509Attribute(X509AttributeStackPtr& stack, X509AttributePtr attribute);

// The DER length of the stack as signed attributes. Throws
// X509AttributeStackWrittenSizeBoundFailed.
int X509AttributeStackWrittenSize(const STACK_OF(X509_ATTRIBUTE) * stack);

// Writes that DER at the cursor and advances it. Throws
// WriteX509AttributeStackFailed, also when the room left is too small.
void WriteX509AttributeStack(ByteCursor& cursor, const STACK_OF(X509_ATTRIBUTE) * stack);

}  // namespace OpenSSL
