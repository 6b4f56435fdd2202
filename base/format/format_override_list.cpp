/*
 * Links entries into a doubly-linked list and keeps the walks over it valid while it changes. Each
 * cursor enrols itself in the list's chain of cursors, and both insertion and removal go through
 * that chain to adjust the positions held there.
 */
#include "base/format/format_override_list.h"

FormatOverrideList::Cursor::Cursor(FormatOverrideList& list) noexcept
    : list_(&list), next_(list.head_), nextCursor_(list.cursors_) {
  list.cursors_ = this;
}

FormatOverrideList::Cursor::~Cursor() {
  // Walking the links rather than the cursors lets the first cursor be unlinked like any other.
  for (Cursor** link = &list_->cursors_; *link != nullptr; link = &(*link)->nextCursor_) {
    if (*link == this) {
      *link = nextCursor_;
      return;
    }
  }
}

FormatOverrideEntry* FormatOverrideList::Cursor::Advance() noexcept {
  // The current entry is null after its removal, and the previous one is then already right: with
  // A, B, C and the walk at B, removing B leaves A as previous and C as next.
  if (current_ != nullptr) previous_ = current_;
  current_ = next_;
  if (current_ == nullptr) {
    finished_ = 1;
  } else {
    next_ = current_->next_;
  }
  return current_;
}

void FormatOverrideList::PushFront(FormatOverrideEntry& entry) noexcept {
  // Frees the links before they are overwritten and moves cursors off the entry; an entry already
  // in this list thus moves to the front.
  if (entry.list_ != nullptr) entry.list_->Remove(entry);
  // The new entry stands before every entry, so a walk that has not passed
  // any entry yet has it behind it.
  for (Cursor* cursor = cursors_; cursor != nullptr; cursor = cursor->nextCursor_) {
    if (cursor->previous_ == nullptr && cursor->finished_ == 0) cursor->previous_ = &entry;
  }
  entry.previous_ = nullptr;
  entry.next_ = head_;
  if (head_ != nullptr) {
    head_->previous_ = &entry;
  } else {
    tail_ = &entry;
  }
  head_ = &entry;
  entry.list_ = this;
}

void FormatOverrideList::Remove(FormatOverrideEntry& entry) noexcept {
  if (entry.list_ != this) return;
  // Cursors are moved first, while the entry's own links still tell where to send them.
  for (Cursor* cursor = cursors_; cursor != nullptr; cursor = cursor->nextCursor_) {
    if (cursor->current_ == &entry) {
      cursor->current_ = nullptr;
      cursor->next_ = entry.next_;
      cursor->previous_ = entry.previous_;
    } else if (cursor->next_ == &entry) {
      cursor->next_ = entry.next_;
    } else if (cursor->previous_ == &entry) {
      cursor->previous_ = entry.previous_;
    }
  }
  if (entry.previous_ != nullptr) {
    entry.previous_->next_ = entry.next_;
  } else {
    head_ = entry.next_;
  }
  if (entry.next_ != nullptr) {
    entry.next_->previous_ = entry.previous_;
  } else {
    tail_ = entry.previous_;
  }
  entry.next_ = entry.previous_ = nullptr;
  entry.list_ = nullptr;
}
