/*
 * Picks arena or heap by a flag, which must be the same when the room is taken and given back.
 */
#include "base/json/json_container_room.h"

#include <new>

#include "base/json/json_arena.h"

void* JSONContainerRoom(const void* container, bool inArena, std::size_t bytes) {
  if (inArena) return JSONArena::Holding(container).NodeRoom(bytes);
  return ::operator new(bytes);
}

void FreeJSONContainerRoom(bool inArena, void* room) noexcept {
  if (room == nullptr || inArena) return;
  ::operator delete(room);
}
