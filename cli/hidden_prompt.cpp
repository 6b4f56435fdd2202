#include "cli/hidden_prompt.h"

#include "cli/console_output.h"
#include "cli/console_prompt.h"
#include "win32/console_mode.h"
#include "win32/console_mode_across_stops.h"
#include "win32/file_handle.h"

namespace {

// The console's input mode with echo set or cleared; false when standard
// input is not a console.
bool ModeWithEcho(bool echo, win32::DWORD& mode) noexcept {
  if (!win32::GetConsoleMode(win32::GetStdHandle(win32::STD_INPUT_HANDLE), &mode)) return false;
  mode = echo ? (mode | win32::ENABLE_ECHO_INPUT) : (mode & ~win32::ENABLE_ECHO_INPUT);
  return true;
}

}  // namespace

void SetConsoleEcho(bool echo) noexcept {
  win32::DWORD mode = 0;
  if (ModeWithEcho(echo, mode)) {
    win32::SetConsoleMode(win32::GetStdHandle(win32::STD_INPUT_HANDLE), mode);
  }
}

CopiedUString<UTF8> PromptHidden(const UTextRange<UTF8>& label) {
  CopiedUString<UTF8> line;
  try {
    {
      // Echo off while the line is read, also after the job is stopped
      // (Ctrl+Z) and brought back with `fg`; while it is stopped, the shell
      // has the terminal as it was. (Not a console: nothing to hide.)
      win32::DWORD mode = 0;
      ModeWithEcho(false, mode);
      const win32::ConsoleModeAcrossStops hidden(win32::GetStdHandle(win32::STD_INPUT_HANDLE),
                                                 mode);
      line = Prompt(label, UTextRange<UTF8>());
    }
    WriteErrorLine(UTextRange<UTF8>());
  } catch (...) {
    WriteErrorLine(UTextRange<UTF8>());
    SetConsoleEcho(true);
    throw;
  }
  SetConsoleEcho(true);
  return line;
}
