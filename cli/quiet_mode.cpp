#include "cli/quiet_mode.h"

namespace {

// Written by the parser before any command runs, read afterwards on the
// same thread.
bool quietMode = false;

}  // namespace

bool IsQuietMode() noexcept { return quietMode; }

void SetQuietMode(bool quiet) noexcept { quietMode = quiet; }
