// The hive files behind the registry roots: where they are, how they are read
// (parsed once and kept while the file stays the same) and how they are
// changed (under an exclusive lock, in place, then written whole and renamed
// into place, the written hive kept as the new file's).
// For the registry's own sources.
//
// HKEY_LOCAL_MACHINE is <machine state>/registry/HKEY_LOCAL_MACHINE.reg and
// HKEY_CURRENT_USER is <user state>/registry/HKEY_CURRENT_USER.reg, the
// state directories of state_directory.h (so OXL_WIN32_ROOT moves them). A
// missing file is an empty hive. A new machine hive is 0644 in directories
// made 0755 (every local user reads the machine's settings; only who may
// write there changes them), a new user hive 0600 in directories made 0700;
// a write keeps the mode the file has. Every writer replaces the file whole
// (a temporary file beside it, flushed, renamed into place), so the file at
// the path is always one whole version: readers take no lock and never
// wait, as readers of the system's own files do. Writers serialise on flock
// of "<hive>.write-lock" beside the hive (RegistryHiveLockPath), 0600 for
// both hives, so only the hive's owner can take it; the file is made once
// and never replaced, the lock is waited for 30 seconds at most, and it is
// let go with flock's own call before its descriptor closes. A write under
// the lock removes the temporary files that writers killed mid-write left
// beside the hive.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "win32/place_ownership.h"

#include "win32/registry_hive.h"
#include "win32/win32_types.h"

namespace win32 {

enum class RegistryRoot { LocalMachine, CurrentUser };

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
const char* RegistryRootName(RegistryRoot root) noexcept;

// The lock file of the hive at hivePath: "<hivePath>.write-lock".
std::string RegistryHiveLockPath(const std::string& hivePath);

// The hive file's path; 0, or the error of StateDirectory. The user's hive
// is refused with ERROR_ACCESS_DENIED when it, its lock file or a folder on
// the way to them is not the user's own place (place_ownership.h; the
// folders from the user's state directory down are the program's own); the
// machine's when they do not belong to root or to the user, when others may
// write them (shared_place_ownership.h), or when anything but a regular file
// is in the lock file's place.
DWORD RegistryHiveFilePath(RegistryRoot root, std::string& out);

// Judges the user's hive, its lock file and the folders on the way to them
// as RegistryHiveFilePath does: 0 with finding.fault set to the first fault
// or None, the error of StateDirectory, or the error of a look that failed.
DWORD JudgeUserRegistryHive(PlaceFinding& finding);

// What is in the place of the machine hive's lock file when it is no file.
enum class MachineLockFileFault { None, Link, NotAFile };

// Judges the machine hive's lock file and the folders on the way to the hive
// as RegistryHiveFilePath does (shared_place_ownership.h: they belong to
// root or to the user, and nobody else may write the hive's own folders and
// files), with the hive's path in path once its place is known: 0 with
// finding.fault set to the first fault or None, and lockFault set when a
// symbolic link or anything else but a regular file is in the lock file's
// place (RegistryHiveLockPath); the error of StateDirectory, or the error of a look
// that failed.
DWORD JudgeMachineRegistryHive(PlaceFinding& finding, MachineLockFileFault& lockFault,
                               std::string& path);

// Judges the machine's hive file and the folders on the way to it the same
// way (ReadRegistryHiveFile refuses a machine hive file at fault, with
// ERROR_ACCESS_DENIED, from the look it takes at the file anyway): 0 with
// finding.fault set to the first fault or None, the error of StateDirectory,
// or the error of a look that failed.
DWORD JudgeMachineRegistryHiveFile(PlaceFinding& finding);

// The hive as its file holds it now: the one kept from the last read or write
// when the file's identity, size and times have not changed since, else
// parsed anew. A file that another hand modified in the last seconds, whose
// times may not show a further change yet, is read again and compared with
// the text it held; one this process wrote is not (its modification time is
// one that no later change gets, see atomic_file.h). A missing file is an
// empty hive at once. Inside a write batch of the calling thread, the hive
// the batch changes; inside a read batch (registry_read_batch.h), the hive
// the batch found, while no change of this process has ended since. The
// file is read without any lock and without waiting: every writer replaces
// it whole. A machine hive file that belongs to neither root nor the user
// or that group or others may write is refused (ERROR_ACCESS_DENIED). 0;
// ERROR_BADDB (1009) when the file does not parse, with the number of its
// first bad line in badLine when given; the Win32 code of a failed read (ERROR_ACCESS_DENIED, 5, for a file
// refused or one that is no regular file).
DWORD ReadRegistryHiveFile(const std::string& path, RegistryRoot root, RegistryHiveSnapshot& out,
                           std::size_t* badLine = nullptr);

// 0 when the process may replace the hive file: the file is a regular file
// that is not read-only (see file_attributes.h) and that the process may
// write in a directory it may write, or the file is missing and the nearest
// existing directory on its path may be written. ERROR_ACCESS_DENIED (5)
// otherwise.
DWORD CheckRegistryHiveWritable(const std::string& path);

// Changes the hive. Returns 0 to go on (with changed telling whether
// anything was changed) or a status that ends the update, having changed
// nothing.
using RegistryHiveChange = std::function<DWORD(RegistryHive& hive, bool& changed)>;

// Read, change and write under the hive's lock: takes the lock (making the
// missing directories), takes the hive as it is now (kept or parsed, as
// ReadRegistryHiveFile does), applies change to it in place and, when it
// changed something, writes the new file (temporary file, flush, rename,
// directory flush) and keeps the hive as that file's. The lock is waited
// for 30 seconds at most (ERROR_SHARING_VIOLATION, 32, after that).
// Readers of other
// threads meanwhile see the hive as the file holds it. Returns change's
// status, 0, ERROR_BADDB (1009) for a file that does not parse (it is left
// as it is), CheckRegistryHiveWritable's refusal, or the Win32 code of a
// failed directory creation, lock or write (the file is then as it was, and
// so is the hive that readers see). Inside a write batch of the calling
// thread the first change of a hive takes its lock and the hive, and the
// changed hive is held (and read by this thread) instead of written; the
// batch's end writes it.
DWORD UpdateRegistryHiveFile(const std::string& path, RegistryRoot root,
                             const RegistryHiveChange& change);

// Inside a write batch of the calling thread, takes the hive's lock and the
// hive as its file holds it under that lock now, as the batch's first change
// of it would (a later change goes to that hive): until the batch ends, the
// thread reads that hive and no other writer changes the file. For a change
// that depends on what is read first. Returns as UpdateRegistryHiveFile
// does, having changed nothing; ERROR_INVALID_FUNCTION (1) outside a batch.
DWORD HoldRegistryHiveFile(const std::string& path, RegistryRoot root);

// The write batch of the calling thread (registry_write_batch.h): Begin
// opens one (nested ones join the outermost); the end of the outermost
// writes each changed hive once and releases the locks, returning 0 or the
// first failure of a write. An inner end returns 0.
void BeginRegistryWriteBatch() noexcept;
DWORD EndRegistryWriteBatch() noexcept;

}  // namespace win32
