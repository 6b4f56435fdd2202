// The process-wide quiet flag: set by the command-line parser when it meets
// "-q", never cleared; in quiet mode nothing is prompted for.
#pragma once

bool IsQuietMode() noexcept;
void SetQuietMode(bool quiet) noexcept;
