// The byte set of form-encoded query keys and values
// (application/x-www-form-urlencoded): the other URL byte sets are in
// core/url_byte_sets.h, beside the percent-encoder that uses them.
#pragma once

#include "base/strings/byte_set.h"

// URLQueryCharacters plus the space, without & + ; = and ?: the bytes that
// separate pairs, keys and values are escaped, and the space passes so that
// the caller can write it as "+".
const ByteSet& URLFormCharacters();
