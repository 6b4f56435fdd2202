/*
 * Starts libcurl behind the crypto gate; the flag is read and set under one lock, so two threads
 * cannot both run the global initialisation.
 */
#include "http/curl_global_start.h"

#include <mutex>

#include <curl/curl.h>

#include "crypto/setup/crypto_setup.h"

int CurlOpenSSLBackendInit() { return IsCryptoSetUp() ? 1 : 0; }

namespace curl {

bool StartLibcurl() {
  static std::mutex lock;
  static bool started = false;
  const std::lock_guard<std::mutex> guard(lock);
  if (started) return true;
  if (CurlOpenSSLBackendInit() == 0) return false;
  started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return started;
}

}  // namespace curl
