/*
 * Keeps, for each fault point, one pending errno with a skip count and one pending action, in a
 * process-wide table behind a mutex. Tests arm the entries; the layer's operations collect them
 * with TakeFault and RunFaultAction, each of which disarms what it hands out.
 */
#include "win32/fault_injection.h"

#include <mutex>
#include <utility>

namespace win32 {
namespace {

struct Fault {
  int error = 0;
  unsigned skip = 0;
};

constexpr int kPoints = static_cast<int>(FaultPoint::Count);

struct Faults {
  std::mutex lock;
  Fault points[kPoints];
  std::function<void()> actions[kPoints];
};

Faults& TheFaults() {
  static Faults faults;
  return faults;
}

}  // namespace

void InjectFault(FaultPoint point, int error, unsigned skip) noexcept {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> guard(faults.lock);
  // Arming a point again replaces its pending error and count.
  faults.points[static_cast<int>(point)] = {error, skip};
}

void ClearFaults() noexcept {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> guard(faults.lock);
  for (Fault& fault : faults.points) fault = {};
  for (std::function<void()>& action : faults.actions) action = nullptr;
}

void InjectFaultAction(FaultPoint point, std::function<void()> action) {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> guard(faults.lock);
  faults.actions[static_cast<int>(point)] = std::move(action);
}

void RunFaultAction(FaultPoint point) noexcept {
  std::function<void()> action;
  {
    Faults& faults = TheFaults();
    std::lock_guard<std::mutex> guard(faults.lock);
    // Swapping with an empty function takes the action and disarms it in one step under the lock.
    std::swap(action, faults.actions[static_cast<int>(point)]);
  }
  if (!action) return;
  try {
    // Runs after the lock is released, so that an action may itself arm or clear faults without
    // deadlock.
    action();
  } catch (...) {
  }
}

int TakeFault(FaultPoint point) noexcept {
  Faults& faults = TheFaults();
  std::lock_guard<std::mutex> guard(faults.lock);
  Fault& fault = faults.points[static_cast<int>(point)];
  if (fault.error == 0) return 0;
  // With skip 2 and ENOSPC, successive calls return 0, 0, ENOSPC, then 0 again.
  if (fault.skip > 0) {
    --fault.skip;
    return 0;
  }
  const int error = fault.error;
  fault = {};
  return error;
}

}  // namespace win32
