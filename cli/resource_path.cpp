#include "cli/resource_path.h"

#include <algorithm>
#include <cstdint>

#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "base/strings/byte_set.h"
#include "base/charsets/deployment_charset.h"
#include "base/charsets/icu_converter.h"
#include "base/strings/text_comparison.h"
#include "url/url_coding.h"

namespace {

// Every byte but the space.
constexpr ByteSet kAllowed = ByteSet(ByteSet::all).Remove(' ');

// What the bytes a conversion makes of a custom site's name may keep
// unescaped: every byte but those that would act as URL syntax or cut the
// text short (the controls, NUL among them, the space, '/', '?', '#' and
// '%') and the '\' that servers reading URLs as browsers do take for '/'.
// In sets such as UTF-16 or UTF-7 the converted bytes hold them, and in
// Shift_JIS, Big5 or GBK the second byte of many characters is a '\'; the
// name must still reach the server as one segment of its own bytes.
constexpr ByteSet SiteNameBytesKept() {
  ByteSet kept(ByteSet::all);
  for (unsigned byte = 0; byte < 0x20; ++byte) kept.Remove(static_cast<std::uint8_t>(byte));
  return kept.Remove(std::uint8_t{0x7F}).Remove(" /?#%\\");
}
constexpr ByteSet kSiteNameKept = SiteNameBytesKept();

constexpr char kCustom[] = "/custom/";

bool IsAscii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

bool HasNonAscii(const UTextRange<UTF8>& text) {
  return !std::all_of(text.begin(), text.end(), IsAscii);
}

// The text in the converter's set; a failed conversion is thrown.
CopiedUString<UTF8> Converted(ICUConverter& converter, const UTextRange<UTF8>& text) {
  CopiedUString<UTF8> bytes;
  const CharacterSetResult result = converter.FromUTF8(text, bytes);
  if (!result.Succeeded()) throw result;
  return bytes;
}

// The name in the deployment character set, escaped as one path segment.
// What the user typed in ASCII keeps its meaning where the set keeps its
// bytes: each run of ASCII is escaped as the rest of the resource is, and
// only the bytes converted from the runs between are escaped as a segment's
// own bytes. Where the set gives typed ASCII other bytes, or its state
// spans the runs (the runs converted one by one are not the name
// converted), every converted byte is escaped so.
CopiedUString<UTF8> EncodeNameBytes(const UTextRange<UTF8>& name) {
  ICUConverter converter(DeploymentCharsetName().Text(), ICUConverter::Stop, true);
  CopiedUString<UTF8> escaped;  // the runs, each escaped as its kind is
  CopiedUString<UTF8> bytes;    // the runs converted one by one
  bool oneRun = true;
  for (const char* run = name.begin(); run != name.end();) {
    const bool ascii = IsAscii(*run);
    const char* runEnd =
        std::find_if(run, name.end(), [ascii](char byte) { return IsAscii(byte) != ascii; });
    const UTextRange<UTF8> text(run, runEnd);
    const CopiedUString<UTF8> converted = Converted(converter, text);
    if (ascii && converted.Text() != text) {
      return URLEncode(Converted(converter, name).Text(), kSiteNameKept);
    }
    escaped.Append(URLEncode(converted.Text(), ascii ? kAllowed : kSiteNameKept).Text());
    bytes.Append(converted.Text());
    oneRun = oneRun && runEnd == name.end();
    run = runEnd;
  }
  if (oneRun) return escaped;
  const CopiedUString<UTF8> whole = Converted(converter, name);
  return whole.Text() == bytes.Text() ? escaped : URLEncode(whole.Text(), kSiteNameKept);
}

// A conversion that makes "." or ".." of another name would make a dot
// segment, which removes itself or the segment before it; its dots are
// escaped. (A name typed as a dot segment stays as typed.)
CopiedUString<UTF8> EncodeSiteName(const UTextRange<UTF8>& name) {
  if (name.IsEmpty()) return CopiedUString<UTF8>();
  CopiedUString<UTF8> encoded = EncodeNameBytes(name);
  const UTextRange<UTF8> text = encoded.Text();
  if ((text == UTextRange<UTF8>(".") || text == UTextRange<UTF8>("..")) && text != name) {
    return URLEncode(text, ByteSet(kSiteNameKept).Remove('.'));
  }
  return encoded;
}

}  // namespace

EscapedResource EscapeResourcePath(const UTextRange<UTF8>& resource) {
  EscapedResource escaped;
  const char* custom = resource.end();
  if (!resource.IsEmpty() && HasNonAscii(resource)) {
    custom = SearchBytes(resource.begin(), resource.end(), kCustom, kCustom + sizeof kCustom - 1);
  }
  if (custom == resource.end()) {
    escaped.path = URLEncode(resource, kAllowed);
    return escaped;
  }
  // The name ends where the path's segment does: at a '/', or at the '?' or
  // '#' that begins a query or fragment the request leaves out.
  const char* nameBegin = custom + sizeof kCustom - 1;
  const char* nameEnd = std::find_if(nameBegin, resource.end(),
                                     [](char byte) { return byte == '/' || byte == '?' || byte == '#'; });
  const UTextRange<UTF8> name(nameBegin, nameEnd);
  if (!CheckTextEncodable(name, DeploymentCharsetName()).Succeeded()) {
    WriteErrorLine(UTextRange<UTF8>(
        "The resource name contains invalid characters. Use only KTD encoding characters for this "
        "field."));
    ThrowCLIError(UTextRange<UTF8>(), -1);
  }
  escaped.path = URLEncode(UTextRange<UTF8>(resource.begin(), nameBegin), kAllowed);
  escaped.path.Append(EncodeSiteName(name));
  escaped.path.Append(URLEncode(UTextRange<UTF8>(nameEnd, resource.end()), kAllowed));
  escaped.encodedInDeploymentCharset = true;
  return escaped;
}
