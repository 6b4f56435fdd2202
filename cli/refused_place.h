// The report of a place the program refused to read from or keep data in.
#pragma once

#include <cstdint>

class UnsafeFileError;

// Writes the refusal as one line to standard error, and returns the exit
// code -1, as for any failure the program does not expect:
//   Refused "<place>": <reason>. To go on, <remedy>.
// The place, the reason and the remedy are each one line: a control or
// bidirectional character in a path or a name is shown, not obeyed.
std::int32_t ReportRefusedPlace(const UnsafeFileError& refusal) noexcept;
