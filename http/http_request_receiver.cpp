/*
 * Supplies the do-nothing defaults of the request steps; header values and bodies go to one shared
 * receiver.
 */
#include "http/http_request_receiver.h"

#include "base/pipeline/ignore_receivers.h"

void HTTPRequestReceiver::StartRequest(HTTPMethod, const UTextRange<UTF8>&) {}

DataReceiver& HTTPRequestReceiver::BeginHeader(const UTextRange<UTF8>&) {
  return IgnoreDataReceiver::Instance();
}

void HTTPRequestReceiver::EndHeader() {}

DataReceiver& HTTPRequestReceiver::BeginBody(std::uint64_t) { return IgnoreDataReceiver::Instance(); }

// Does not pass through BeginBody, so a class overriding only that one still discards typed
// bodies.
DataReceiver& HTTPRequestReceiver::BeginTypedBody(std::uint64_t, const UTextRange<UTF8>&) {
  return IgnoreDataReceiver::Instance();
}

void HTTPRequestReceiver::EndRequest() {}
