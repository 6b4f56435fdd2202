// Base64 of whole byte ranges (RFC 4648, section 4), each call with a fresh
// filter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The Base64 text of the bytes, padded with "=", without line breaks.
std::string Base64Encode(const std::uint8_t* begin, const std::uint8_t* end);

// The bytes of a Base64 text. Bytes outside the alphabet are skipped and
// padding is optional; leftover bits that do not make a byte are dropped.
std::vector<std::uint8_t> Base64Decode(const std::uint8_t* begin, const std::uint8_t* end);
