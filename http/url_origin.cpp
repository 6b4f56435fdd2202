#include "http/url_origin.h"

#include <cstdint>
#include <memory>

#include <curl/curl.h>

#include "base/strings/ascii.h"

namespace {

struct URLFree {
  void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using URLHandle = std::unique_ptr<CURLU, URLFree>;

std::string Part(CURLU* url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return std::string();
  // libcurl allocates the text, so it is copied here before curl_free releases it.
  std::string result(text);
  curl_free(text);
  return result;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(Ascii::LowerByte(static_cast<std::uint8_t>(c)));
  return text;
}

std::string Origin(CURLU* url) {
  const std::string scheme = Part(url, CURLUPART_SCHEME, 0);
  const std::string host = Part(url, CURLUPART_HOST, 0);
  const std::string port = Part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (scheme.empty() || host.empty() || port.empty()) return std::string();
  return Lower(scheme) + "://" + Lower(host) + ":" + port;
}

}  // namespace

std::string URLOrigin(const std::string& url) {
  const URLHandle handle(curl_url());
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return std::string();
  }
  return Origin(handle.get());
}

std::string RedirectOrigin(const std::string& from, const std::string& location) {
  const URLHandle handle(curl_url());
  // The flags libcurl follows a redirect with.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, from.c_str(), 0) != CURLUE_OK ||
      curl_url_set(handle.get(), CURLUPART_URL, location.c_str(),
                   CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return std::string();
  }
  return Origin(handle.get());
}
