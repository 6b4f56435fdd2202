#include "http/connected_host.h"

#include <algorithm>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "url/ascii_host_name.h"

namespace {

struct URLFree {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
struct TextFree {
  void operator()(char* text) const noexcept { curl_free(text); }
};

// Whether the text is an IPv4 address in dotted decimal: four parts of one
// to three digits, each at most 255 and without a leading zero.
bool IsDottedDecimal(const std::string& text) {
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('.', start), text.size());
    const std::string part = text.substr(start, end - start);
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    if (std::stoi(part) > 255) return false;
    ++parts;
    if (end == text.size()) break;
    start = end + 1;
  }
  return parts == 4;
}

// The host libcurl's URL parser reads in an https URL of the host alone;
// empty when it refuses the URL.
std::string LibcurlHost(const std::string& host) {
  const std::unique_ptr<CURLU, URLFree> url(curl_url());
  if (!url) return std::string();
  const std::string text = "https://" + host + "/";
  if (curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::string();
  char* part = nullptr;
  if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK || part == nullptr) {
    return std::string();
  }
  const std::unique_ptr<char, TextFree> owned(part);
  return std::string(part);
}

}  // namespace

CopiedUString<UTF8> ConnectedHost(const UTextRange<UTF8>& host) {
  CopiedUString<UTF8> ascii;
  try {
    ascii = ASCIIHostName(host);
  } catch (const HostNameNotConvertible&) {
    return CopiedUString<UTF8>(host);
  }
  const std::string text(ascii.begin(), ascii.end());
  // Only a host alone: a text that would reshape the URL around it (a path,
  // a query, user information, a NUL) is no address.
  if (text.empty() || text.find_first_of(std::string("/?#@\\ \0", 7)) != std::string::npos) {
    return CopiedUString<UTF8>(host);
  }
  const std::string address = LibcurlHost(text);
  if (!IsDottedDecimal(address)) return CopiedUString<UTF8>(host);
  return CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(address)));
}
