// The byte sets that pass the URL percent-encoder unchanged. Every byte
// outside a set is escaped; bytes from 0x80 up are in none. The percent sign
// is in every set, so text that already holds escapes is not escaped twice.
#pragma once

#include "base/strings/byte_set.h"

// A-Z a-z 0-9 - . _ ~ ! $ & ' ( ) * + , ; = : @ and % (RFC 3986 pchar, 3.3,
// plus the percent sign).
const ByteSet& URLPathSegmentCharacters();

// URLPathSegmentCharacters plus / and ? (RFC 3986 query, 3.4).
const ByteSet& URLQueryCharacters();

// URLPathSegmentCharacters without the colon (RFC 3986 segment-nz-nc, 3.3).
const ByteSet& URLSegmentNoColonCharacters();
