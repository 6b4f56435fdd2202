/*
 * Keeps a per-thread text of the form "name (id)" and also passes the bare name to the system.
 */
#include "base/threads/thread_name.h"

#include <string>
#include <string_view>

#include "win32/thread.h"
#include "win32/thread_name.h"

namespace {

CopiedUString<UTF8>& NameText() noexcept {
  thread_local CopiedUString<UTF8> text;
  return text;
}

}  // namespace

void SetCurrentThreadName(const char* name) noexcept {
  try {
    RecordThreadName(name);
  } catch (...) {
    // Naming is a diagnostic aid; a thread without a recorded name works.
  }
  (void)win32::SetCurrentThreadNativeName(name);
}

// For the name "worker" on thread 41 the text is "worker (41)". It is built in a local first, so
// running out of memory midway leaves the earlier name in place.
void RecordThreadName(const char* name) {
  CopiedUString<UTF8> text(name);
  text.Append(" (");
  const std::string id = std::to_string(win32::GetCurrentThreadId());
  text.Append(UTextRange<UTF8>(std::string_view(id)));
  text.Append(")");
  NameText() = std::move(text);
}

const CopiedUString<UTF8>& ThreadNameText() noexcept { return NameText(); }
