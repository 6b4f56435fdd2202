#include "cli/resource_path.h"

#include <algorithm>
#include <cstdint>

#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "base/strings/byte_set.h"
#include "base/charsets/deployment_charset.h"
#include "base/strings/text_comparison.h"
#include "url/url_coding.h"

namespace {

// Every byte but the space.
constexpr ByteSet kAllowed = ByteSet(ByteSet::all).Remove(' ');

// What a custom site's name may keep unescaped once it is in the deployment
// character set: every byte but those that would act as URL syntax or cut
// the text short (the controls, NUL among them, the space, '/', '?', '#' and
// '%'). In sets such as UTF-16 or UTF-7 the converted bytes hold them, and
// the name must still reach the server as one segment of its own bytes.
constexpr ByteSet SiteNameBytesKept() {
  ByteSet kept(ByteSet::all);
  for (unsigned byte = 0; byte < 0x20; ++byte) kept.Remove(static_cast<std::uint8_t>(byte));
  return kept.Remove(std::uint8_t{0x7F}).Remove(" /?#%");
}
constexpr ByteSet kSiteNameKept = SiteNameBytesKept();

constexpr char kCustom[] = "/custom/";

bool HasNonAscii(const UTextRange<UTF8>& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
}

// The name in the deployment character set, escaped as one path segment. A
// conversion that makes "." or ".." of another name would make a dot
// segment, which removes itself or the segment before it; its dots are
// escaped. (A name typed as a dot segment stays as typed.)
CopiedUString<UTF8> EncodeSiteName(const UTextRange<UTF8>& name) {
  CopiedUString<UTF8> encoded =
      URLEncodeInEncoding(name, DeploymentCharsetName(), kSiteNameKept, ICUConverter::Stop);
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
  const char* nameBegin = custom + sizeof kCustom - 1;
  const char* nameEnd = std::find(nameBegin, resource.end(), '/');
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
