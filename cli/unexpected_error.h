// The report of an exception that is not a CLIError.
#pragma once

#include <cstdint>

// Call inside a handler: writes "An unexpected error occurred : " and the
// text of the exception being handled, with a line end, to standard error,
// and returns the exit code -1.
std::int32_t ReportUnexpectedError() noexcept;
