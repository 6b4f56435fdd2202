#include "cli/resource_path.h"

#include <algorithm>

#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "base/strings/byte_set.h"
#include "base/charsets/deployment_charset.h"
#include "base/strings/text_comparison.h"
#include "url/url_coding.h"

namespace {

// Every byte but the space.
constexpr ByteSet kAllowed = ByteSet(ByteSet::all).Remove(' ');

constexpr char kCustom[] = "/custom/";

bool HasNonAscii(const UTextRange<UTF8>& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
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
  escaped.path.Append(URLEncodeInEncoding(name, DeploymentCharsetName(), kAllowed, ICUConverter::Stop));
  escaped.path.Append(URLEncode(UTextRange<UTF8>(nameEnd, resource.end()), kAllowed));
  escaped.encodedInDeploymentCharset = true;
  return escaped;
}
