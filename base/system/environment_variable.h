// Reading an environment variable of the process as UTF-8 text.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"

namespace Windows {

// The value grew between the call that measured it and the call that read it.
class GetEnvironmentVariableBufferTooSmall : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("Windows::GetEnvironmentVariableBufferTooSmall")
};

// Stores the variable's value, of any length, in `value`; a variable set to
// the empty text gives the empty text. Throws Windows::Error with
// ERROR_ENVVAR_NOT_FOUND (203) for a variable that is not set,
// GetEnvironmentVariableBufferTooSmall when the value grew while it was
// read, and the strict conversions' WindowsCharacterSetResult for a name or
// value that is not valid text.
void GetEnvironmentVariable(CopiedUString<UTF8>& value, const UTextRange<UTF8>& name);

// The same read for a caller that only asks whether the variable is set:
// false, with `value` unchanged, for a variable that is not set (nothing is
// thrown for it); true with the value otherwise. Every other failure throws
// as GetEnvironmentVariable does.
bool QueryEnvironmentVariable(CopiedUString<UTF8>& value, const UTextRange<UTF8>& name);

}  // namespace Windows
