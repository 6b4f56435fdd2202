#include "base/system/console_code_pages.h"

#include <cstdio>
#include <cstdlib>

#include "base/errors/windows_error.h"
#include "win32/code_page_conversion.h"
#include "win32/console.h"
#include "win32/file_handle.h"

ConsoleCodePages& ConsoleCodePages::Instance() {
  // Thread-safe construction: the main thread and the thread that runs the
  // control handlers may both get here first. A throwing constructor leaves
  // the static unbuilt, so a later call tries again.
  static ConsoleCodePages pages;
  // Registered only once the guard stands.
  [[maybe_unused]] static const int registered = std::atexit(RestoreAtExit);
  return pages;
}

ConsoleCodePages::ConsoleCodePages() {
  const win32::UINT ansiCodePage = win32::GetACP();
  const win32::UINT input = win32::GetConsoleCP();
  const win32::UINT output = win32::GetConsoleOutputCP();
  // The handler goes in before anything is changed, so that no moment is
  // left in which a changed page would not be put back. When both pages are
  // the ANSI one already, a control event has nothing to put back, and no
  // handler is added: the process is then spared the thread that runs
  // control handlers until something else needs one.
  if (input != ansiCodePage || output != ansiCodePage) {
    Windows::CheckResult(win32::SetConsoleCtrlHandler(OnConsoleControl, win32::TRUE));
  }

  Windows::CheckResult(win32::SetConsoleCP(ansiCodePage));
  input_ = input;

  Windows::CheckResult(win32::SetConsoleOutputCP(ansiCodePage));
  output_ = output;

  const win32::HANDLE standardOutput = win32::GetStdHandle(win32::STD_OUTPUT_HANDLE);
  if (standardOutput == win32::INVALID_HANDLE_VALUE) Windows::ThrowLastError();
  win32::CONSOLE_FONT_INFOEX font{};
  font.cbSize = sizeof font;
  if (!win32::GetCurrentConsoleFontEx(standardOutput, win32::FALSE, &font)) return;
  if ((font.FontFamily & win32::TMPF_VECTOR) != 0) return;
  // A raster font shows only the characters of its own code page.
  std::fputs("Warning: Current console font may not display locale characters correctly.\n",
             stderr);
  std::fflush(stderr);
}

void ConsoleCodePages::Restore() const {
  Windows::CheckResult(win32::SetConsoleCP(input_));
  Windows::CheckResult(win32::SetConsoleOutputCP(output_));
}

win32::BOOL ConsoleCodePages::OnConsoleControl(win32::DWORD /*controlType*/) {
  try {
    Instance().Restore();
  } catch (...) {
    // The console may be gone already; nothing is left to put back then.
  }
  return win32::FALSE;
}

void ConsoleCodePages::RestoreAtExit() {
  try {
    Instance().Restore();
  } catch (...) {
  }
}
