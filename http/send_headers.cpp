/*
 * Replays headers into a receiver as one begin, value, end sequence per value, so a name with two
 * values is sent as two headers.
 */
#include "http/send_headers.h"

#include <cstdint>

#include "base/pipeline/data_pumps.h"

void SendHeader(HTTPRequestReceiver& receiver, const UTextRange<UTF8>& name,
                const UTextRange<UTF8>& value) {
  DataReceiver& valueReceiver = receiver.BeginHeader(name);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(value.begin());
  // An empty value still goes through here, as a range whose begin equals its end.
  ReceiveData(valueReceiver, begin, begin + value.Length());
  receiver.EndHeader();
}

void SendHeaders(HTTPRequestReceiver& receiver, const HTTPHeaderMap& headers) {
  for (const auto& [name, values] : headers) {
    for (const CopiedUString<UTF8>& value : values) SendHeader(receiver, name, value);
  }
}
