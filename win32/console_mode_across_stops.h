// A console mode held while the process is stopped and continued by job
// control, as a terminal program must: a stopped job gives the terminal back
// as it found it, and sets its own mode again when it runs in the foreground.
#pragma once

#include "win32/win32_types.h"

namespace win32 {

// For the layer's own use, not a Win32 function. The constructor sets the
// console's mode as SetConsoleMode does. While the object lives, a
// job-control stop (SIGTSTP: Ctrl+Z; SIGTTIN, SIGTTOU: a background job
// that reads or sets the terminal) first puts the terminal's settings back as
// the constructor found them, and when the process continues in the
// foreground (`fg`) it sets the mode again before the interrupted call goes
// on. A process continued in the background leaves the terminal alone; its
// next read stops it again (SIGTTIN). Only signals the process leaves at
// their default are caught; the destructor puts back what was there and
// leaves the mode as it is. Nothing happens when the handle is not a
// terminal; while another such object lives, the mode is only set.
class ConsoleModeAcrossStops {
 public:
  ConsoleModeAcrossStops(HANDLE console, DWORD mode) noexcept;
  ~ConsoleModeAcrossStops();
  ConsoleModeAcrossStops(const ConsoleModeAcrossStops&) = delete;
  ConsoleModeAcrossStops& operator=(const ConsoleModeAcrossStops&) = delete;

 private:
  bool holding_ = false;
};

}  // namespace win32
