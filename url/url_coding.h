// Percent-encoding and decoding of whole texts (RFC 3986, 2.1), over the
// URLEncoder and URLDecoder filters. Escapes are written with lower-case
// hexadecimal digits; a '%' is in every URL byte set, so text that already
// holds escapes is not escaped again.
#pragma once

#include "base/strings/byte_set.h"
#include "base/strings/const_data.h"
#include "base/strings/copied_ustring.h"
#include "base/charsets/icu_converter.h"
#include "base/strings/utext_range.h"

// Copies every byte of the text that is in the set and writes every other
// byte as '%' and two lower-case hexadecimal digits. The result is allocated
// once, at its final length.
CopiedUString<UTF8> URLEncode(const UTextRange<UTF8>& text, const ByteSet& allowed);

// Converts the UTF-8 text into the named character set (EncodeText, with the
// action passed through) and percent-encodes the converted bytes as
// URLEncode does. An empty text gives an empty string without a conversion.
// A failed conversion throws its CharacterSetResult.
CopiedUString<UTF8> URLEncodeInEncoding(const UTextRange<UTF8>& text, const ConstData<48>& charset,
                                        const ByteSet& allowed,
                                        ICUConverter::CharacterAction action);

// Turns '%' and two hexadecimal digits of either case into one byte; '+'
// stays '+', and a malformed or incomplete escape is copied unchanged. The
// result is allocated once, at the input's length.
CopiedUString<UTF8> URLDecode(const UTextRange<UTF8>& text);
