/*
 * Maps lower-case type and subtype names to media codes by searching constant tables.
 * MediaTypeCode gives the type's number, MediaSubtypeCode uses that number as an index to choose a
 * subtype table, and both leave the search to FindMediaName. Compile-time checks keep the tables
 * in the order that the search relies on.
 */
#include "crypto/mime/media_codes.h"

#include <algorithm>

namespace {

// These are bare type numbers, not yet multiplied by 4096. They must match the order of kSubtypes:
// audio gives 2, and kSubtypes[2] is kAudio.
constexpr MediaName kTypes[] = {
    {"application", 0x0004}, {"audio", 0x0002}, {"image", 0x0001}, {"message", 0x0006},
    {"multipart", 0x0005},   {"text", 0x0000},  {"video", 0x0003}, {"", 0x0007},  // unknown
};
// Type 0 adds nothing to the index, so an unknown text subtype gives 0x0007, the same number as an
// unknown top-level type. The two kinds of code must not be mixed.
constexpr MediaName kText[] = {
    {"enriched", 0x0004},
    {"html", 0x0003},
    {"plain", 0x0000},
    {"rfc822-headers", 0x0005},
    {"richtext", 0x0001},
    {"rtf", 0x0006},
    {"tab-separated-values", 0x0002},
    {"", 0x0007},  // unknown
};
// The rows go by name and the codes do not: tiff is 1 * 4096 + 4 = 0x1004.
constexpr MediaName kImage[] = {
    {"g3fax", 0x1002}, {"gif", 0x1001},   {"ief", 0x1003},    {"jpeg", 0x1000},
    {"tiff", 0x1004},  {"x-bmp", 0x1006}, {"x-pict", 0x1005}, {"", 0x1007},  // unknown
};
constexpr MediaName kAudio[] = {
    {"basic", 0x2000},  {"x-aiff", 0x2001}, {"x-midi", 0x2004},
    {"x-mpeg", 0x2003}, {"x-wav", 0x2002},  {"", 0x2005},  // unknown
};
// mpeg and x-mpeg share 0x3000, so four names use three codes and the unknown code is 0x3003.
constexpr MediaName kVideo[] = {
    {"mpeg", 0x3000},      {"quicktime", 0x3001}, {"x-mpeg", 0x3000},
    {"x-msvideo", 0x3002}, {"", 0x3003},  // unknown
};
// Six names are second spellings, such as x-zip for zip, so 54 names use the 48 codes 0x4000 to
// 0x402F and 0x4030 is left for an unknown name.
constexpr MediaName kApplication[] = {
    {"activemessage", 0x4009},
    {"andrew-inset", 0x4004},
    {"applefile", 0x400B},
    {"atomicmail", 0x4003},
    {"dca-rft", 0x4008},
    {"dec-dx", 0x4007},
    {"mac-binhex40", 0x400C},
    {"macwriteii", 0x4012},
    {"msword", 0x4013},
    {"news-message-id", 0x400D},
    {"news-transmission", 0x400E},
    {"octet-stream", 0x4000},
    {"oda", 0x4002},
    {"pdf", 0x4010},
    {"pgp-encrypted", 0x4015},
    {"pgp-keys", 0x4016},
    {"pgp-signature", 0x4017},
    {"pkcs7-signature", 0x4018},
    {"postscript", 0x4001},
    {"remote-printing", 0x4014},
    {"rtf", 0x400A},
    {"slate", 0x4005},
    {"vnd.ms-excel", 0x4019},
    {"wita", 0x4006},
    {"wordperfect5.1", 0x400F},
    {"x-applescript", 0x401A},
    {"x-compress", 0x401E},
    {"x-compressed", 0x401E},
    {"x-excel", 0x4019},
    {"x-gzip", 0x401B},
    {"x-hqx", 0x400C},
    {"x-macbinary", 0x401D},
    {"x-pdf", 0x4010},
    {"x-pkcs7-signature", 0x4018},
    {"x-python", 0x402B},
    {"x-quandle-module", 0x402D},
    {"x-quandle-windows-edit", 0x4022},
    {"x-quandle-windows-findfile", 0x4020},
    {"x-quandle-windows-powershell", 0x402C},
    {"x-quandle-windows-registry", 0x4023},
    {"x-quandle-windows-script", 0x4024},
    {"x-quandle-windows-shell", 0x4021},
    {"x-quillon-analysis-template", 0x4025},
    {"x-quillon-norvik-action", 0x4026},
    {"x-quillon-norvik-analysis", 0x4027},
    {"x-quillon-norvik-property", 0x4028},
    {"x-quillon-norvik-property-reference", 0x4029},
    {"x-quillon-zxastinstructions", 0x402F},
    {"x-sh", 0x402A},
    {"x-stuffit", 0x401C},
    {"x-tar", 0x401F},
    {"x-x509-user-cert", 0x402E},
    {"x-zip", 0x4011},
    {"zip", 0x4011},
    {"", 0x4030},  // unknown
};
constexpr MediaName kMultipart[] = {
    {"alternative", 0x5001},   {"appledouble", 0x5004},  {"byteranges", 0x5005}, {"digest", 0x5002},
    {"encrypted", 0x5007},     {"form-data", 0x5008},    {"header-set", 0x5006}, {"mixed", 0x5000},
    {"parallel", 0x5003},      {"related", 0x5009},      {"report", 0x500A},     {"signed", 0x500B},
    {"voice-message", 0x500C}, {"x-directory2", 0x500D}, {"", 0x500E},  // unknown
};
constexpr MediaName kMessage[] = {
    {"delivery-status", 0x6005}, {"external-body", 0x6002}, {"http", 0x6004}, {"news", 0x6003},
    {"partial", 0x6001},         {"rfc822", 0x6000},        {"", 0x6006},  // unknown
};
// The name tables without their sentinels must be sorted for the search.
constexpr bool SortedByName(std::span<const MediaName> table) {
  // The sentinel's empty name sorts before any other, so including it would fail the check.
  return std::is_sorted(table.begin(), table.end() - 1,
                        [](const MediaName& a, const MediaName& b) { return a.name < b.name; });
}
// A row out of order would make the binary search miss names at run time; here it stops the build
// instead.
static_assert(SortedByName(kTypes) && SortedByName(kText) && SortedByName(kImage) &&
              SortedByName(kAudio) && SortedByName(kVideo) && SortedByName(kApplication) &&
              SortedByName(kMultipart) && SortedByName(kMessage));
static_assert(std::size(kApplication) == 55, "54 application names and the sentinel");

// The subtype tables by top-level type number.
constexpr std::span<const MediaName> kSubtypes[] = {kText,        kImage,     kAudio,  kVideo,
                                                    kApplication, kMultipart, kMessage};

}  // namespace

int FindMediaName(std::span<const MediaName> table, std::string_view name) noexcept {
  // The table must have at least its sentinel row, since size() - 1 would wrap round on an empty
  // one.
  std::span<const MediaName> names = table.first(table.size() - 1);
  auto found =
      std::lower_bound(names.begin(), names.end(), name,
                       [](const MediaName& row, std::string_view key) { return row.name < key; });
  // lower_bound may stop at the end or at a different name, so both are tested: "png" in kImage
  // stops at "tiff" and gives 0x1007.
  return found != names.end() && found->name == name ? found->code : table.back().code;
}

int MediaTypeCode(std::string_view name) noexcept { return FindMediaName(kTypes, name); }

int MediaSubtypeCode(int type, std::string_view name) noexcept {
  // Type 7 has no table, so it gives 7 * 4096 = 0x7000, as does any number outside 0 to 6. The
  // test must come before the indexing.
  if (type < 0 || type >= static_cast<int>(std::size(kSubtypes))) {
    return kMediaOtherType * kMediaTypeCodeFactor;
  }
  // Type 5 with "signed" gives 0x500B; with a name not in kMultipart it gives 0x500E.
  return FindMediaName(kSubtypes[type], name);
}
