/*
 * Turns what the registry layer finds out about a hive file into exceptions, so that settings are
 * not silently replaced by defaults. For the machine root, the place and the lock file are judged
 * before the hive itself is read; the user's place has a separate check that reads no hive. A
 * failure with a known path names that path, a refused place or lock file gets its own exception,
 * and a failure without a path becomes a plain Windows error.
 */
#include "base/registry/registry_hive_check.h"

#include <cstdio>
#include <string>

#include "base/errors/windows_error.h"
#include "base/files/file_io_error.h"
#include "base/files/file_location.h"
#include "base/files/own_place.h"
#include "win32/error_codes.h"
#include "win32/registry_hive_file.h"

namespace {

CopiedUString<UTF8> UnreadableMessage(const UTextRange<UTF8>& path, std::size_t line,
                                      win32::DWORD code) {
  CopiedUString<UTF8> message(UTextRange<UTF8>("Failed to read the registry hive \""));
  message += path;
  message += UTextRange<UTF8>("\": ");
  // One buffer serves both numbers, since each text is appended before the next is formatted. The
  // longer form needs at most 5 + 20 + 17 characters and a NUL for a 64-bit line number, so 64 is
  // enough; longer wording must be counted again.
  char text[64];
  if (code == win32::ERROR_BADDB) {
    std::snprintf(text, sizeof text, "line %zu does not parse: ", line);
    message += UTextRange<UTF8>(text);
  }
  std::snprintf(text, sizeof text, "Windows Error 0x%x: ", static_cast<unsigned>(code));
  message += UTextRange<UTF8>(text);
  message += Windows::ErrorText(code, 0).Text();
  return message;
}

}  // namespace

UnreadableRegistryHive::UnreadableRegistryHive(const UTextRange<UTF8>& path, std::size_t line,
                                               win32::DWORD code)
    : ExceptionPL(UnreadableMessage(path, line, code).Text()), code_(code) {}

UnreadableRegistryHive::~UnreadableRegistryHive() = default;

namespace {

void RequireTrustedMachineRegistryHive() {
  win32::PlaceFinding finding;
  win32::MachineLockFileFault lockFault = win32::MachineLockFileFault::None;
  std::string path;
  const win32::DWORD status = win32::JudgeMachineRegistryHive(finding, lockFault, path);
  if (status != win32::ERROR_SUCCESS) {
    // A place that cannot be looked at (a folder the user may not search)
    // is the hive's failure to read.
    if (path.empty()) Windows::Error::Throw(Windows::Error(status));
    // Judging the place yields no line number, so 0 is passed.
    throw UnreadableRegistryHive(UTextRange<UTF8>(std::string_view(path)), 0, status);
  }
  // Tested ahead of the place's own fault, so when both are wrong the exception names the lock
  // file.
  if (lockFault != win32::MachineLockFileFault::None) {
    const std::string lockPath = win32::RegistryHiveLockPath(path);
    const char* reason = lockFault == win32::MachineLockFileFault::Link
                             ? "the registry hive's lock file is a symbolic link"
                             : "the registry hive's lock file is no regular file";
    throw UnsafeFileError(FileLocation(UTextRange<UTF8>(std::string_view(lockPath))),
                          UTextRange<UTF8>(std::string_view(reason)),
                          UTextRange<UTF8>("have the administrator remove it"));
  }
  if (finding.fault == win32::PlaceFault::None) return;
  throw WindowsPlatform::RefusedPlace(finding);
}

}  // namespace

void RequireReadableRegistryHive(win32::HKEY root) {
  // The machine's settings are taken only from a place that nobody but root
  // or the user may have put there.
  if (root == win32::HKEY_LOCAL_MACHINE) RequireTrustedMachineRegistryHive();
  std::string path;
  std::size_t line = 0;
  const auto status = static_cast<win32::DWORD>(win32::CheckRegistryHive(root, path, line));
  if (status == win32::ERROR_SUCCESS) return;
  // An empty path means that no hive file can be named, so only the status is reported.
  if (path.empty()) Windows::Error::Throw(Windows::Error(status));
  // A machine hive file refused for who may have put it there is named
  // with the reason.
  win32::PlaceFinding finding;
  // The second look is taken only for a machine hive that was denied. If that look fails or finds
  // no fault, the denial has another cause and is reported below as an ordinary read failure with
  // its code.
  if (root == win32::HKEY_LOCAL_MACHINE && status == win32::ERROR_ACCESS_DENIED &&
      win32::JudgeMachineRegistryHiveFile(finding) == win32::ERROR_SUCCESS &&
      finding.fault != win32::PlaceFault::None) {
    throw WindowsPlatform::RefusedPlace(finding);
  }
  throw UnreadableRegistryHive(UTextRange<UTF8>(path.data(), path.data() + path.size()), line,
                               status);
}

void RequireOwnUserRegistryHive() {
  win32::PlaceFinding finding;
  // The status comes first, because a look that failed leaves nothing in finding to rely on.
  if (win32::JudgeUserRegistryHive(finding) != win32::ERROR_SUCCESS) return;
  if (finding.fault == win32::PlaceFault::None) return;
  throw WindowsPlatform::RefusedPlace(finding);
}
