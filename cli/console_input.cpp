#include "cli/console_input.h"

#include "cli/user_text.h"
#include "base/errors/windows_error.h"
#include "win32/file_handle.h"
#include "win32/last_error.h"

CopiedUString<UTF8> ReadConsoleLine() {
  bool ended = false;
  return ReadConsoleLine(ended);
}

CopiedUString<UTF8> ReadConsoleLine(bool& ended) {
  ended = false;
  CopiedUString<UTF8> line;
  const win32::HANDLE input = win32::GetStdHandle(win32::STD_INPUT_HANDLE);
  if (input == nullptr) {  // no standard input: the end of input
    ended = true;
    return line;
  }
  if (input == win32::INVALID_HANDLE_VALUE) Windows::ThrowLastError();
  // One byte at a time, so that nothing after the line is taken from the
  // stream: a later prompt, or whatever runs after the program, reads on
  // from there.
  for (;;) {
    char byte = 0;
    win32::DWORD read = 0;
    if (!win32::ReadFile(input, &byte, 1, &read, nullptr)) Windows::ThrowLastError();
    ended = read == 0;
    if (ended || byte == '\n') break;
    line += byte;
  }
  if (!line.IsEmpty() && line.end()[-1] == '\r') line.SetEnd(line.end() - 1);
  // Typed in the console's character set, as a console's input is read in
  // its code page.
  return UserText(line, "The line read");
}
