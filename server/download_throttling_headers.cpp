/*
 * Writes a request's throttle settings as headers straight into the receiver, in two independent
 * blocks: the fixed rate and the dynamic limits.
 */
#include "server/download_throttling_headers.h"

#include "base/numerals/numerals.h"
#include "http/send_headers.h"

namespace {

void SendNumber(HTTPRequestReceiver& receiver, const char* name, std::int64_t value) {
  SendHeader(receiver, name, DecimalNumeral64(value, 1).Text());
}

}  // namespace

void AddDownloadThrottlingHeaders(HTTPRequestReceiver& receiver, const HTTPDownloadThrottle& throttle) {
  if (throttle.m_bytesPerSecond != 0) {
    SendNumber(receiver, "x-voq-download-bytespersecond", throttle.m_bytesPerSecond);
    // A group goes out only beside a rate: with m_bytesPerSecond 0, a group that is set is not
    // sent.
    if (!throttle.m_throttleGroup.IsEmpty()) {
      SendHeader(receiver, "x-voq-download-throttlegroup", throttle.m_throttleGroup);
    }
  }
  if (throttle.m_dynamicEnabled) {
    SendHeader(receiver, "x-voq-dynamic-enabled", "1");
    SendNumber(receiver, "x-voq-dynamic-maxbytespersecond", throttle.m_dynamicMaxBytesPerSecond);
    SendNumber(receiver, "x-voq-dynamic-minbytespersecond", throttle.m_dynamicMinBytesPerSecond);
    SendNumber(receiver, "x-voq-dynamic-percentage", throttle.m_dynamicPercentage);
  }
}
