/*
 * Keeps one pending failure per fault point in a table that the whole process shares under one
 * mutex. InjectFault fills a slot, TakeFault counts it down and empties it when it fires, and
 * ClearFaults empties them all. An error of 0 marks a slot as disarmed.
 */
#include "platform/win32/fault_injection.h"

#include <mutex>

namespace win32 {
namespace {

struct Fault {
  int error = 0;
  unsigned skip = 0;
};

struct Faults {
  std::mutex lock;
  Fault points[static_cast<int>(FaultPoint::Count)];
};

Faults& TheFaults() {
  static Faults faults;
  return faults;
}

}  // namespace

void InjectFault(FaultPoint point, int error, unsigned skip) noexcept {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> guard(faults.lock);
  // Arming a point again replaces its earlier error and skip count.
  faults.points[static_cast<int>(point)] = {error, skip};
}

void ClearFaults() noexcept {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> guard(faults.lock);
  for (Fault& fault : faults.points) fault = {};
}

int TakeFault(FaultPoint point) noexcept {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> guard(faults.lock);
  Fault& fault = faults.points[static_cast<int>(point)];
  if (fault.error == 0) return 0;
  // With skip 2, two calls return 0 and the third returns the error.
  if (fault.skip > 0) {
    --fault.skip;
    return 0;
  }
  const int error = fault.error;
  fault = {};
  return error;
}

}  // namespace win32
