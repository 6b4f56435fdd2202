// The registrations of override tables in a context: an intrusive
// doubly-linked list of entries that the registrants own. The list only
// links them; an entry must stay alive while it is registered.
//
// Cursors walk the list while entries come and go: adding an entry puts it in
// front of every walk under way (it is not visited), and removing an entry
// moves every cursor off it. No lock: one thread at a time.
#pragma once

#include <cstdint>

class FormatOverrideTable;
class FormatOverrideList;

// The registration of one table.
class FormatOverrideEntry {
 public:
  explicit FormatOverrideEntry(const FormatOverrideTable& table) noexcept : table_(&table) {}
  FormatOverrideEntry(const FormatOverrideEntry&) = delete;
  FormatOverrideEntry& operator=(const FormatOverrideEntry&) = delete;

  const FormatOverrideTable& Table() const noexcept { return *table_; }
  FormatOverrideEntry* Next() const noexcept { return next_; }
  FormatOverrideEntry* Previous() const noexcept { return previous_; }
  // The list the entry is linked in, or null.
  FormatOverrideList* OwningList() const noexcept { return list_; }

 private:
  friend class FormatOverrideList;
  FormatOverrideEntry* next_ = nullptr;
  FormatOverrideEntry* previous_ = nullptr;
  FormatOverrideList* list_ = nullptr;
  const FormatOverrideTable* table_;
};

class FormatOverrideList {
 public:
  // A walk over the list from its head, registered with the list for its
  // lifetime (which must end before the list's).
  class Cursor {
   public:
    explicit Cursor(FormatOverrideList& list) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor();

    // Moves to the next entry and returns it; null once the walk is over.
    FormatOverrideEntry* Advance() noexcept;

    FormatOverrideEntry* Current() const noexcept { return current_; }
    // The entry the walk comes from (the one before the current entry).
    FormatOverrideEntry* Previous() const noexcept { return previous_; }

   private:
    friend class FormatOverrideList;
    FormatOverrideList* list_;
    FormatOverrideEntry* current_ = nullptr;
    FormatOverrideEntry* next_ = nullptr;
    FormatOverrideEntry* previous_ = nullptr;
    Cursor* nextCursor_ = nullptr;
    // 1 once the walk has passed the last entry.
    std::uint8_t finished_ = 0;
  };

  FormatOverrideList() noexcept = default;
  FormatOverrideList(const FormatOverrideList&) = delete;
  FormatOverrideList& operator=(const FormatOverrideList&) = delete;
  // Forgets the entries (head and tail cleared) without touching them.
  ~FormatOverrideList() { head_ = tail_ = nullptr; }

  // Links the entry in front of the head. An entry already linked in a list
  // is first removed from it, so it is never linked twice.
  void PushFront(FormatOverrideEntry& entry) noexcept;
  // Unlinks the entry and clears its links; an entry not linked in this list
  // is left alone.
  void Remove(FormatOverrideEntry& entry) noexcept;

  FormatOverrideEntry* Head() const noexcept { return head_; }
  FormatOverrideEntry* Tail() const noexcept { return tail_; }

 private:
  Cursor* cursors_ = nullptr;
  FormatOverrideEntry* head_ = nullptr;
  FormatOverrideEntry* tail_ = nullptr;
};
