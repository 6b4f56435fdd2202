// SharedUString: a text whose heap buffer is shared by the copies of the
// string, with a reference count telling how many holders share it. A holder
// never frees a buffer the count shows to be shared; the last one frees it.
// The text of a shared string is read-only; it changes only by assigning a
// new text or clearing.
#pragma once

#include <cstddef>

#include "base/strings/copied_ustring.h"
#include "base/strings/text_encodings.h"
#include "base/strings/utext_range.h"
#include "base/sync/shared_reference_count.h"

template <class Encoding>
class SharedUString;

template <>
class SharedUString<UTF8> {
 public:
  // Empty text, fresh count (count 1).
  SharedUString();
  // Holds the given text, with a fresh count.
  SharedUString(CopiedUString<UTF8> text);
  // Shares the other's buffer and count (an inline text is copied).
  SharedUString(const SharedUString& other);
  // Clear, then share the other's buffer and count.
  SharedUString& operator=(const SharedUString& other);
  // Clear, then the text is moved in.
  SharedUString& operator=(CopiedUString<UTF8> text);
  // Lets go of the text as Clear does, then the count is released.
  ~SharedUString();

  // Sole holder: frees the heap buffer. Shared: lets go of the buffer without
  // freeing it and takes a fresh count (count 1). Either way the text is
  // empty, inline, capacity 64.
  void Clear();

  // True when another holder shares this text's count.
  bool IsShared() const noexcept { return !count_.IsUnique(); }

  UTextRange<UTF8> Text() const noexcept { return text_.Text(); }
  operator UTextRange<UTF8>() const noexcept { return text_.Text(); }
  const char* begin() const noexcept { return text_.begin(); }
  const char* end() const noexcept { return text_.end(); }
  std::size_t Length() const noexcept { return text_.Length(); }
  bool IsEmpty() const noexcept { return text_.IsEmpty(); }
  std::size_t Capacity() const noexcept { return text_.Capacity(); }

 private:
  // Gives up this holder's share: frees the buffer when this was its last
  // holder, else forgets it. The text is left empty and inline; the count
  // holds nothing until it is assigned.
  void DropShare() noexcept;
  // Points this (empty) text at the other's buffer; an inline text is copied.
  void ShareFrom(const SharedUString& other) noexcept;

  CopiedUString<UTF8> text_;
  SharedReferenceCount count_;
};
