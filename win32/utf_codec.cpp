/*
 * Converts between UTF-8 and UTF-16 in one pass, with one template per direction that either
 * writes or only counts. Each loop takes ASCII runs first, in SSE2 blocks where available, then
 * handles other characters one at a time. The Convert functions pick the instance by whether out
 * is null; the string functions size a buffer, call them in strict mode and trim the result. No
 * state outlives a call, and the core writes no terminating NUL.
 */
#include "win32/utf_codec.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win32 {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes UTF-8. Counting (out null) and writing share the code; the compiler
// drops the output side of the counting instance.
template <bool kCounting>
UtfResult DecodeUtf8(const unsigned char* in, std::size_t length, char16_t* out,
                     std::size_t capacity, bool replace) noexcept {
  // i counts input bytes taken and w output units produced. When writing, w never passes capacity,
  // so capacity - w cannot wrap below zero.
  std::size_t i = 0;
  std::size_t w = 0;
  while (i < length) {
    unsigned b = in[i];
    if (b < 0x80) {
#if defined(__SSE2__)
      // Runs of ASCII, sixteen bytes at a time.
      const __m128i zero = _mm_setzero_si128();
      // A full block of input and room for sixteen units are both required, since a block is
      // stored whole; tails and nearly full buffers go byte by byte below.
      while (length - i >= 16 && (kCounting || capacity - w >= 16)) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        // Each mask bit is the top bit of one byte, so the lowest set bit gives the number of
        // ASCII bytes before the first other one: mask 0x0008 gives 3.
        if (mask != 0) {
          // Nothing is written past the ASCII bytes: the caller's buffer
          // beyond the result stays as it was.
          const unsigned ascii = static_cast<unsigned>(__builtin_ctz(mask));
          if constexpr (!kCounting) {
            for (unsigned k = 0; k < ascii; ++k) out[w + k] = in[i + k];
          }
          i += ascii;
          w += ascii;
          break;
        }
        if constexpr (!kCounting) {
          // Interleaving with zero bytes widens each byte to a unit, 0x41 to 0x0041; the low eight
          // go first, then the high eight.
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), _mm_unpacklo_epi8(bytes, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w + 8),
                           _mm_unpackhi_epi8(bytes, zero));
        }
        i += 16;
        w += 16;
      }
      if (i == length) break;
      b = in[i];
      if (b < 0x80) {
        if (!kCounting && w == capacity) return {UtfStatus::Overflow, w};
        if constexpr (!kCounting) out[w] = static_cast<char16_t>(b);
        ++w;
        ++i;
        continue;
      }
#else
      if (!kCounting && w == capacity) return {UtfStatus::Overflow, w};
      if constexpr (!kCounting) out[w] = static_cast<char16_t>(b);
      ++w;
      ++i;
      continue;
#endif
    }

    // The common well-formed two- and three-byte sequences first.
    if (b >= 0xC2 && b <= 0xDF) {
      if (length - i >= 2 && (in[i + 1] & 0xC0) == 0x80) {
        if (!kCounting && w == capacity) return {UtfStatus::Overflow, w};
        if constexpr (!kCounting) {
          out[w] = static_cast<char16_t>(((b & 0x1F) << 6) | (in[i + 1] & 0x3Fu));
        }
        ++w;
        i += 2;
        continue;
      }
    } else if ((b & 0xF0) == 0xE0 && length - i >= 3) {
      const unsigned c1 = in[i + 1];
      const unsigned c2 = in[i + 2];
      if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80) {
        const unsigned code = ((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
        // Values below 0x800 are overlong and D800 to DFFF are surrogates. Both go on to the
        // general path, which decides how many bytes form the bad part.
        if (code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) {
          if (!kCounting && w == capacity) return {UtfStatus::Overflow, w};
          if constexpr (!kCounting) out[w] = static_cast<char16_t>(code);
          ++w;
          i += 3;
          continue;
        }
      }
    }

    // Any other multi-byte sequence. The well-formed ones: C2..DF 80..BF;
    // E0 A0..BF 80..BF; E1..EC,EE..EF 80..BF 80..BF; ED 80..9F 80..BF;
    // F0 90..BF 80..BF 80..BF; F1..F3 80..BF x3; F4 80..8F 80..BF 80..BF.
    // An ill-formed one is replaced per maximal subpart: the longest prefix
    // of a well-formed sequence, or one byte.
    std::uint32_t code = 0;
    unsigned trail = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      trail = 1;
      code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      trail = 2;
      code = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      trail = 3;
      code = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    std::size_t j = i + 1;
    bool valid = trail != 0;
    if (valid) {
      if (j < length && in[j] >= low && in[j] <= high) {
        code = (code << 6) | (in[j] & 0x3F);
        ++j;
        for (unsigned k = 1; k < trail; ++k) {
          if (j == length || (in[j] & 0xC0) != 0x80) {
            valid = false;
            break;
          }
          code = (code << 6) | (in[j] & 0x3F);
          ++j;
        }
      } else {
        valid = false;
      }
    }
    if (!valid) {
      if (!replace) return {UtfStatus::Invalid, w};
      code = kReplacement;
    }
    if (code < 0x10000) {
      if (!kCounting && w == capacity) return {UtfStatus::Overflow, w};
      if constexpr (!kCounting) out[w] = static_cast<char16_t>(code);
      ++w;
    } else {
      // A pair is written whole or not at all. U+1F600 less 0x10000 is 0xF600, which gives D83D
      // from the upper bits and DE00 from the lower ten.
      if (!kCounting && capacity - w < 2) return {UtfStatus::Overflow, w};
      if constexpr (!kCounting) {
        code -= 0x10000;
        out[w] = static_cast<char16_t>(0xD800 + (code >> 10));
        out[w + 1] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      }
      w += 2;
    }
    // After an error j stands just past the bad part, and decoding starts afresh there: with
    // replace, E2 82 41 gives U+FFFD and then 41, while ED A0 80 gives three U+FFFD.
    i = j;
  }
  return {UtfStatus::Ok, w};
}

// The reverse direction, with the same counting scheme. Only an unpaired surrogate makes the input
// ill-formed.
template <bool kCounting>
UtfResult EncodeUtf8(const char16_t* in, std::size_t length, unsigned char* out,
                     std::size_t capacity, bool replace) noexcept {
  std::size_t i = 0;
  std::size_t w = 0;
  while (i < length) {
    std::uint32_t c = in[i];
    if (c < 0x80) {
#if defined(__SSE2__)
      // Runs of ASCII, eight units at a time.
      const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
      const __m128i zero = _mm_setzero_si128();
      while (length - i >= 8 && (kCounting || capacity - w >= 8)) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, high), zero);
        // Each unit has two bits in the mask, so the bit position is halved: if the first
        // non-ASCII unit is at index 2, the lowest set bit is 4 and run is 4 / 2 = 2.
        const unsigned nonAscii = ~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFFFF;
        if (nonAscii != 0) {
          const unsigned run = static_cast<unsigned>(__builtin_ctz(nonAscii)) / 2;
          if constexpr (!kCounting) {
            for (unsigned k = 0; k < run; ++k) out[w + k] = static_cast<unsigned char>(in[i + k]);
          }
          i += run;
          w += run;
          break;
        }
        if constexpr (!kCounting) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(out + w), _mm_packus_epi16(units, units));
        }
        i += 8;
        w += 8;
      }
      if (i == length) break;
      c = in[i];
      if (c >= 0x80) continue;
#endif
      if (!kCounting && w == capacity) return {UtfStatus::Overflow, w};
      if constexpr (!kCounting) out[w] = static_cast<unsigned char>(c);
      ++w;
      ++i;
      continue;
    }
    std::size_t consumed = 1;
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A high surrogate counts only with a low one right after it. Otherwise one unit is
      // consumed, so that whatever follows a lone surrogate is still converted by itself.
      if (c <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
        consumed = 2;
      } else {
        if (!replace) return {UtfStatus::Invalid, w};
        c = kReplacement;
      }
    }
    const std::size_t size = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // Checking room for the whole size keeps a character from being cut, so on Overflow the output
    // ends on a character boundary. U+20AC, for example, needs three bytes, E2 82 AC.
    if (!kCounting && capacity - w < size) return {UtfStatus::Overflow, w};
    if constexpr (!kCounting) {
      unsigned char* o = out + w;
      if (size == 2) {
        o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      } else if (size == 3) {
        o[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      } else {
        o[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        o[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        o[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      }
    }
    w += size;
    i += consumed;
  }
  return {UtfStatus::Ok, w};
}

}  // namespace

UtfResult ConvertUtf8ToUtf16(const char* in, std::size_t length, char16_t* out,
                             std::size_t capacity, bool replace) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in);
  // A null out, not a zero capacity, asks for counting; a real buffer with capacity 0 gives
  // Overflow for well-formed, non-empty input.
  if (out == nullptr) return DecodeUtf8<true>(bytes, length, nullptr, 0, replace);
  return DecodeUtf8<false>(bytes, length, out, capacity, replace);
}

UtfResult ConvertUtf16ToUtf8(const char16_t* in, std::size_t length, char* out,
                             std::size_t capacity, bool replace) noexcept {
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  if (out == nullptr) return EncodeUtf8<true>(in, length, nullptr, 0, replace);
  return EncodeUtf8<false>(in, length, bytes, capacity, replace);
}

bool Utf8ToUtf16(const char* text, std::size_t length, std::u16string& out) {
  // A UTF-8 byte never gives more than one UTF-16 unit.
  out.resize(length);
  // With capacity equal to length Overflow cannot occur, so a false result means ill-formed text.
  const UtfResult result = ConvertUtf8ToUtf16(text, length, out.data(), length, false);
  if (result.status != UtfStatus::Ok) return false;
  out.resize(result.written);
  return true;
}

bool Utf16ToUtf8(const char16_t* text, std::size_t length, std::string& out) {
  // At most three bytes per unit; long texts are measured first rather than
  // over-allocated.
  std::size_t capacity = length * 3;
  // Up to 4096 units the worst case is 12288 bytes and one pass is enough. A surrogate pair takes
  // four bytes for two units, so it stays within the bound. Ill-formed long text fails before out
  // is touched.
  if (length > 4096) {
    const UtfResult measured = ConvertUtf16ToUtf8(text, length, nullptr, 0, false);
    if (measured.status != UtfStatus::Ok) return false;
    capacity = measured.written;
  }
  out.resize(capacity);
  const UtfResult result = ConvertUtf16ToUtf8(text, length, out.data(), capacity, false);
  if (result.status != UtfStatus::Ok) return false;
  out.resize(result.written);
  return true;
}

}  // namespace win32
