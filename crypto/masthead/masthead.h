// Masthead: one read masthead: its operators, its known headers, where its
// parts lie in the text, and the text of its unnamed text part. A reader
// fills it; a record that a failed read left behind must not be trusted.
//
// The signatures and verified chains of the last verified read are kept
// beside these fields by the reader that verifies them.
#pragma once

#include "base/strings/copied_ustring.h"
#include "crypto/masthead/masthead_header_set.h"
#include "crypto/masthead/masthead_operator.h"
#include "crypto/masthead/masthead_part_ranges.h"

struct Masthead {
  MastheadOperatorList operators;
  MastheadHeaderSet headers;
  MastheadPartRanges parts;
  CopiedUString<UTF8> unnamedPartText;
};
