// curl::Error: the exception of every failure libcurl reports, worded by the
// program itself, and the data-less exceptions of the libcurl calls that
// fail by returning nothing.
#pragma once

#include <cstdint>

#include "base/strings/debuggable_exception.h"
#include "base/errors/exception_pl.h"

namespace curl {

class Error : public ExceptionPL {
 public:
  // A transfer failure: the CURLcode and libcurl's detail text (its error
  // buffer or curl_easy_strerror; null or empty when there is none), a NUL-
  // terminated text in the ANSI code page.
  Error(int code, const char* detail);
  // A failure of the multi interface: the CURLMcode.
  explicit Error(unsigned code);

  // The CURLcode; 0 for a failure of the multi interface.
  std::int32_t TransferCode() const noexcept { return transferCode_; }
  // The CURLMcode; 0 for a transfer failure.
  std::int32_t MultiCode() const noexcept { return multiCode_; }
  // The transfer failed on the way to a proxy (its TLS included), before
  // the server was reached: a certificate failure there is the proxy's.
  bool AtProxy() const noexcept { return atProxy_; }
  void SetAtProxy() noexcept { atProxy_ = true; }

  OXL_EXCEPTION_TYPE_NAME("curl::Error")

 private:
  std::int32_t transferCode_;
  std::int32_t multiCode_;
  bool atProxy_ = false;
};

// curl_easy_init gave no handle.
class easy_init_Failed : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("curl::easy_init_Failed")
};

// curl_multi_init gave no handle.
class multi_init_Failed : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("curl::multi_init_Failed")
};

// curl_slist_append gave no list.
class curl_slist_append_Failed : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("curl::curl_slist_append_Failed")
};

// curl_multi_info_read had no message.
class multi_info_read_Failed : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("curl::multi_info_read_Failed")
};

// The program's own text for a CURLcode: "Unknown error" for a code it does
// not word.
const char* TransferCodeText(int code) noexcept;
// The same for a CURLMcode.
const char* MultiCodeText(int code) noexcept;

}  // namespace curl
