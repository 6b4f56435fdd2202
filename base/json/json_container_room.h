// Room for the contents of a JSON container (its members or elements): cut
// from the JSONArena that holds the container when it lies in arena room,
// else from the heap.
#pragma once

#include <cstddef>

// Room of `bytes`, aligned like a pointer; `container` is the address of the
// container (or of a part of it) and tells the arena when inArena is set.
void* JSONContainerRoom(const void* container, bool inArena, std::size_t bytes);

// Gives back room that JSONContainerRoom gave; arena room (and null) is left
// to the arena.
void FreeJSONContainerRoom(bool inArena, void* room) noexcept;
