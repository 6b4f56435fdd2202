// Where an installed agent keeps the deployment's masthead.
#pragma once

#include "base/strings/debuggable_exception.h"
#include "base/files/file_location.h"

// The agent's storage path is an empty text.
class UnknownMastheadLocation : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("UnknownMastheadLocation")
};

// The masthead file in the agent's storage directory: the REG_SZ value
// "StoragePath" of the key SOFTWARE\Quillon\TessaryClient\GlobalOptions of
// HKEY_LOCAL_MACHINE, joined with "ActionSite.tkzp". Whether the file exists is
// left to the caller. Throws Windows::Error when the key or value cannot be
// read (no agent), Windows::RegistryValueIsEmpty for a value without data,
// Windows::WrongRegistryType for another type, the strict conversion's
// WindowsCharacterSetResult for text that is not valid, and
// UnknownMastheadLocation for an empty text.
FileLocation GetMastheadLocation();

// The same lookup for a caller that only asks whether an agent is there:
// false, with `location` unchanged, when the agent's key does not exist
// (nothing is thrown for it); true with the location otherwise. Every other
// failure throws as GetMastheadLocation does.
bool QueryMastheadLocation(FileLocation& location);
