/*
 * Raises the length error for the header's inline capacity checks.
 */
#include "base/strings/ustring_capacity.h"

#include <stdexcept>

void ThrowUStringTooLong() { throw std::length_error("string length exceeds the 32-bit capacity"); }
