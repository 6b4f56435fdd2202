// What a run prepares before it looks at its command line: ICU, the
// deployment text encoding, the program directory, the installed agent's
// masthead, and the cryptography that depends on it.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"

// Runs the start-up steps in their order and gives the agent masthead's
// location (which may name nothing). Returns 0 to go on, or the exit code
// the run ends with after a failure, whose message is then written.
std::int32_t StartUp(FileLocation& mastheadLocation);
