/*
 * Creates the shared map on the first call, which C++ makes thread-safe.
 */
#include "base/threads/guarded_event_map.h"

GuardedEventMap& GuardedEventMap::Instance() {
  static GuardedEventMap instance;
  return instance;
}
