/*
 * Builds the exception for a failed code-page conversion, storing a null function name as empty
 * because std::string cannot be made from null.
 */
#include "core/charset_conversion_result.h"

WindowsCharacterSetResult::WindowsCharacterSetResult(win32::DWORD windowsError,
                                                     const char* function)
    : function_(function != nullptr ? function : ""), windowsError_(windowsError) {}
