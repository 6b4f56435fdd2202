/*
 * Looks up replacement format texts by walking the registered entries from the head of the list
 * and asking each table in turn. Since new entries go in at the head, a newer table hides an older
 * one with the same key.
 */
#include "base/format/format_override_context.h"

FormatOverrideContext::~FormatOverrideContext() = default;

bool FormatOverrideContext::HasOverride(const UTextRange<UTF8>& text) const {
  for (const FormatOverrideEntry* entry = list_.Head(); entry != nullptr; entry = entry->Next()) {
    if (entry->Table().Contains(text)) return true;
  }
  return false;
}

UTextRange<UTF8> FormatOverrideContext::Override(const UTextRange<UTF8>& text) const {
  return Override(text, text);
}

UTextRange<UTF8> FormatOverrideContext::Override(const UTextRange<UTF8>& text,
                                                 const UTextRange<UTF8>& fallback) const {
  for (const FormatOverrideEntry* entry = list_.Head(); entry != nullptr; entry = entry->Next()) {
    // Get throws for a missing key, so Contains has to guard it.
    if (entry->Table().Contains(text)) return entry->Table().Get(text);
  }
  return fallback;
}

void FormatOverrideContext::AddTable(FormatOverrideEntry& entry) { list_.PushFront(entry); }

void FormatOverrideContext::RemoveTable(FormatOverrideEntry& entry) { list_.Remove(entry); }

bool FormatOverrideContext::IsThreadSafe() const noexcept { return false; }

std::unique_ptr<FormatOverrideContext> FormatOverrideContext::Clone() const {
  // An entry can be linked in one list only, so registering these entries in the copy would take
  // them out of this context.
  return std::make_unique<FormatOverrideContext>();
}

FormatOverrideContext& FormatOverrideContext::Instance() {
  // Built on the first call, so format strings constructed during static initialization find it
  // ready.
  static FormatOverrideContext context;
  return context;
}
