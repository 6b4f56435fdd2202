// HTTPRequestReceiver: the push interface through which a caller composes one
// request. The calling order for one request:
//   1. StartRequest(method, absolute URL);
//   2. per header: BeginHeader(name), the value pushed through the returned
//      receiver (Begin, any Receive, End), EndHeader(); headers never
//      interleave;
//   3. exactly one BeginBody(size) or BeginTypedBody(size, type), also for no
//      body (size 0); size is the exact count of body bytes that follow;
//   4. the body pushed through the returned receiver (nothing for size 0);
//   5. EndRequest().
// The base accepts every call and discards everything, so a deriving class
// overrides only what it needs.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/strings/utext_range.h"
#include "url/http_method.h"

class HTTPRequestReceiver {
 public:
  virtual ~HTTPRequestReceiver() = default;

  virtual void StartRequest(HTTPMethod method, const UTextRange<UTF8>& url);
  // The receiver of the header's value; the base gives the process-wide
  // IgnoreDataReceiver.
  virtual DataReceiver& BeginHeader(const UTextRange<UTF8>& name);
  virtual void EndHeader();
  // The receiver of the body bytes; the base gives the IgnoreDataReceiver.
  virtual DataReceiver& BeginBody(std::uint64_t size);
  virtual DataReceiver& BeginTypedBody(std::uint64_t size, const UTextRange<UTF8>& contentType);
  virtual void EndRequest();
};
