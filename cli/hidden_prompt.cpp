#include "cli/hidden_prompt.h"

#include "cli/console_output.h"
#include "cli/console_prompt.h"
#include "win32/console_mode.h"
#include "win32/file_handle.h"

void SetConsoleEcho(bool echo) noexcept {
  const win32::HANDLE input = win32::GetStdHandle(win32::STD_INPUT_HANDLE);
  win32::DWORD mode = 0;
  if (!win32::GetConsoleMode(input, &mode)) return;
  mode = echo ? (mode | win32::ENABLE_ECHO_INPUT) : (mode & ~win32::ENABLE_ECHO_INPUT);
  win32::SetConsoleMode(input, mode);
}

CopiedUString<UTF8> PromptHidden(const UTextRange<UTF8>& label) {
  SetConsoleEcho(false);
  CopiedUString<UTF8> line;
  try {
    line = Prompt(label, UTextRange<UTF8>());
    WriteErrorLine(UTextRange<UTF8>());
  } catch (...) {
    WriteErrorLine(UTextRange<UTF8>());
    SetConsoleEcho(true);
    throw;
  }
  SetConsoleEcho(true);
  return line;
}
