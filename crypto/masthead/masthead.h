// Masthead: one read masthead: its operators, its known headers, where its
// parts lie in the text, and the text of its unnamed text part. A reader
// fills it; a record that a failed read left behind must not be trusted.
//
// The verifier keeps the signatures and accepted chains of the last
// verified read.
#pragma once

#include "base/strings/copied_ustring.h"
#include "crypto/masthead/masthead_header_set.h"
#include "crypto/masthead/masthead_operator.h"
#include "crypto/masthead/masthead_part_ranges.h"
#include "crypto/verify/pkcs7_signature_verifier.h"

struct Masthead {
  MastheadOperatorList operators;
  MastheadHeaderSet headers;
  MastheadPartRanges parts;
  PKCS7SignatureVerifier verifier;
  CopiedUString<UTF8> unnamedPartText;
};
