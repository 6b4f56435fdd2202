// Media codes: a MIME content type as one number, the top-level type times
// 4096 plus the index of the subtype in that type's table.
//
// Top-level types: text 0, image 1, audio 2, video 3, application 4,
// multipart 5, message 6, any other 7. Each type's table ends with the code
// of an unknown subtype; every subtype of type 7 gives 0x7000. Aliases share
// a code (x-pkcs7-signature and pkcs7-signature both give 0x4018).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kMediaTypeCodeFactor = 4096;

inline constexpr int kMediaTextPlain = 0x0000;
inline constexpr int kMediaImageXBmp = 0x1006;
inline constexpr int kMediaApplicationPkcs7Signature = 0x4018;
inline constexpr int kMediaMultipartRelated = 0x5009;
inline constexpr int kMediaMultipartSigned = 0x500B;
inline constexpr int kMediaMessageRfc822 = 0x6000;
inline constexpr int kMediaOtherType = 7;

// One row of a name table.
struct MediaName {
  std::string_view name;
  int code;
};

// The code of `name` in a table sorted by name in byte order whose last row
// (the sentinel) holds the code of an unknown name; a binary search.
int FindMediaName(std::span<const MediaName> table, std::string_view name) noexcept;

// The number of a lower-case top-level type name; 7 for an unknown one.
int MediaTypeCode(std::string_view name) noexcept;

// The media code of a lower-case subtype name of the type numbered `type`;
// its table's unknown code when the name is not in it, 0x7000 for type 7.
int MediaSubtypeCode(int type, std::string_view name) noexcept;
