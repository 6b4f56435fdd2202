/*
 * Measures a variable's value with one call, reads it into a buffer of that size with a second,
 * and converts the text to UTF-8. QueryEnvironmentVariable does the work and returns false for an
 * unset variable. GetEnvironmentVariable wraps it and turns that false into an exception.
 */
#include "base/system/environment_variable.h"

#include "base/errors/utf_conversions.h"
#include "base/errors/windows_error.h"
#include "base/files/windows_path.h"
#include "win32/environment.h"
#include "win32/error_codes.h"
#include "win32/last_error.h"

namespace Windows {

bool QueryEnvironmentVariable(CopiedUString<UTF8>& value, const UTextRange<UTF8>& name) {
  const CopiedUString<UTF16> wideName = WindowsPlatform::MakeWideText(name);
  // A buffer of one unit only measures the value: the size it needs, with
  // its terminator, or 0 for an empty value.
  win32::WCHAR probe[1] = {};
  // The call returns 0 both for an empty value and for a failure, so a stale error code must not
  // be left to decide between them.
  win32::SetLastError(0);
  const win32::DWORD needed = win32::GetEnvironmentVariableW(wideName.Data(), probe, 1);
  if (needed == 0 && win32::GetLastError() == win32::ERROR_ENVVAR_NOT_FOUND) return false;
  CheckResult(needed != 0 ? win32::TRUE : win32::FALSE);
  if (needed == 0) {
    value.Clear();
    return true;
  }
  CopiedUString<UTF16> buffer;
  buffer.Reset(needed, needed);
  const win32::DWORD read = win32::GetEnvironmentVariableW(wideName.Data(), buffer.Data(), needed);
  CheckResult(read != 0 ? win32::TRUE : win32::FALSE);
  // A successful read excludes the terminator: "abc" measures as 4 and reads as 3. A result of 4
  // or more means the value no longer fits.
  if (read >= needed) throw GetEnvironmentVariableBufferTooSmall();
  const win32::WCHAR* end = buffer.Data();
  while (end != buffer.Data() + read && *end != 0) ++end;
  value = TranscodeU16ToU8(UTextRange<UTF16>(buffer.Data(), end));
  return true;
}

void GetEnvironmentVariable(CopiedUString<UTF8>& value, const UTextRange<UTF8>& name) {
  if (!QueryEnvironmentVariable(value, name)) ThrowIfError(win32::ERROR_ENVVAR_NOT_FOUND);
}

}  // namespace Windows
