// A registry of override tables: replacement format texts that a user of the
// library registers for the texts the program states (a translation, say).
// The most recently added table is consulted first. The process-wide context
// starts empty, so until a table is added every format text is its own
// effective text.
//
// No lock: tables are added and removed only while no other thread formats.
#pragma once

#include <memory>

#include "base/format/format_override_list.h"
#include "base/format/format_override_table.h"
#include "base/strings/utext_range.h"

class FormatOverrideContext {
 public:
  FormatOverrideContext() noexcept = default;
  FormatOverrideContext(const FormatOverrideContext&) = delete;
  FormatOverrideContext& operator=(const FormatOverrideContext&) = delete;
  // Forgets the registered entries without touching them.
  virtual ~FormatOverrideContext();

  // True when a registered table has a replacement for the text.
  virtual bool HasOverride(const UTextRange<UTF8>& text) const;
  // The replacement for the text, or the text itself.
  virtual UTextRange<UTF8> Override(const UTextRange<UTF8>& text) const;
  // The replacement for the text from the first table (newest first) that
  // has one, or the fallback.
  virtual UTextRange<UTF8> Override(const UTextRange<UTF8>& text,
                                    const UTextRange<UTF8>& fallback) const;
  // Registers the entry's table in front of the others.
  virtual void AddTable(FormatOverrideEntry& entry);
  // Unregisters the entry; an entry not registered here is left alone.
  virtual void RemoveTable(FormatOverrideEntry& entry);
  // False: this context takes no lock.
  virtual bool IsThreadSafe() const noexcept;
  // A new, empty context (the tables are not copied).
  virtual std::unique_ptr<FormatOverrideContext> Clone() const;

  // The process-wide context, made empty on first use, destroyed at exit.
  static FormatOverrideContext& Instance();

 private:
  FormatOverrideList list_;
};
