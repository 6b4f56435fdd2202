// ArrivalTimeReceiver: told when each piece of a response body arrived.
#pragma once

#include <cstdint>

class ArrivalTimeReceiver {
 public:
  virtual ~ArrivalTimeReceiver() = default;

  // A body starts; the base does nothing.
  virtual void Start();
  // `count` bytes starting at body offset `offset` arrived `elapsed`
  // microseconds after the body started.
  virtual void Arrived(std::uint64_t offset, std::uint64_t count, std::int64_t elapsed) = 0;
  // The body is complete; the base does nothing.
  virtual void Finish();
};
