// The console code-page guard: for the life of the process the console's
// input and output code pages are the ANSI code page, and the pages found at
// start-up are put back at exit and on every console control event (Ctrl+C,
// Ctrl+Break, closing the console, log-off, shut-down).
//
// Here the code pages are emulated (both are 65001, the ANSI code page of
// this platform, unless something set them) and the guard never fails; the
// warning about a raster console font is never given, as a terminal has no
// font to ask about.
#pragma once

#include <cstdint>

#include "win32/win32_types.h"

class ConsoleCodePages {
 public:
  // The process-wide guard, installed on the first call: the control handler
  // is added (unless both code pages are the ANSI code page already, when
  // there is nothing to put back), both code pages are set to the ANSI code
  // page, the font is looked at, and the restore at exit is registered.
  // When installing throws (Windows::Error), nothing is registered and the
  // next call tries again; a code page already changed is not put back then.
  static ConsoleCodePages& Instance();

  ConsoleCodePages(const ConsoleCodePages&) = delete;
  ConsoleCodePages& operator=(const ConsoleCodePages&) = delete;

  // The code pages found at installation.
  std::uint32_t Input() const noexcept { return input_; }
  std::uint32_t Output() const noexcept { return output_; }

  // The console control handler: restores both code pages and returns FALSE,
  // so that the next handler (in the end the system's, which ends the
  // process on Ctrl+C) still runs. A failed restore is ignored.
  static win32::BOOL OnConsoleControl(win32::DWORD controlType);
  // Run at process exit: restores both code pages; a failure is ignored.
  static void RestoreAtExit();

 private:
  ConsoleCodePages();

  // Sets both code pages back to the saved ones; Windows::Error on failure.
  void Restore() const;

  std::uint32_t input_ = 0;
  std::uint32_t output_ = 0;
};
