// A registry hive that must be read whole before a run goes on: the agent's
// settings live in the machine's hive, and a hive that is there but cannot
// be read would otherwise read as one without settings, each setting's
// default (FIPS mode off among them) in its place.
#pragma once

#include <cstddef>

#include "base/errors/exception_pl.h"
#include "win32/registry.h"
#include "win32/win32_types.h"

// The hive is there but cannot be read whole. The message names the hive
// file and what is wrong: "Failed to read the registry hive "{path}": line
// {n} does not parse: Windows Error 0x3f1: {text}" for a text that does not
// parse, "Failed to read the registry hive "{path}": Windows Error 0x{code}:
// {text}" for a failed read, with the system's text for the code.
class UnreadableRegistryHive : public ExceptionPL {
 public:
  UnreadableRegistryHive(const UTextRange<UTF8>& path, std::size_t line, win32::DWORD code);
  UnreadableRegistryHive(const UnreadableRegistryHive& other) = default;
  ~UnreadableRegistryHive() override;

  win32::DWORD Code() const noexcept { return code_; }
  OXL_EXCEPTION_TYPE_NAME("UnreadableRegistryHive")

 private:
  win32::DWORD code_;
};

// Reads the hive of the root (win32::HKEY_LOCAL_MACHINE or
// win32::HKEY_CURRENT_USER) as the registry calls do; inside a read batch
// (win32/registry_read_batch.h) the batch's later calls use the hive read
// here. A missing hive reads as an empty one. Throws UnreadableRegistryHive
// when the hive cannot be read whole: a text that does not parse (a line
// that is none of the hive's forms, a cut-off end, bytes that are not UTF-8
// text), a file the process may not read or that is no regular file, a
// failed read; Windows::Error for a root whose place is unknown. For the
// machine's hive, first: UnsafeFileError naming the hive, its lock file or a
// folder on the way to them that belongs to neither root nor the user, or
// that others may write (win32/shared_place_ownership.h), and the lock file
// when a symbolic link or anything else but a regular file is in its place.
void RequireReadableRegistryHive(win32::HKEY root);

// The user's hive, its lock file and the folders on the way to them must be
// the user's own place (base/files/own_place.h): one that another user owns,
// or that others may write, ends the run with UnsafeFileError naming it and
// why, rather than leaving every user setting at its default. A user with no
// known home, or a look that fails, is left to the registry calls.
void RequireOwnUserRegistryHive();
