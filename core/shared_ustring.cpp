#include "core/shared_ustring.h"

#include <utility>

SharedUString<UTF8>::SharedUString() = default;

SharedUString<UTF8>::SharedUString(CopiedUString<UTF8> text) : text_(std::move(text)) {}

SharedUString<UTF8>::SharedUString(const SharedUString& other) : count_(other.count_) {
  ShareFrom(other);
}

SharedUString<UTF8>& SharedUString<UTF8>::operator=(const SharedUString& other) {
  if (this == &other) return *this;
  LetGoOfText();
  count_ = other.count_;
  ShareFrom(other);
  return *this;
}

SharedUString<UTF8>& SharedUString<UTF8>::operator=(CopiedUString<UTF8> text) {
  Clear();
  text_ = std::move(text);
  return *this;
}

SharedUString<UTF8>::~SharedUString() {
  // The count is released after this, then the (already empty) text is
  // destroyed. No fresh count is needed on the way out.
  LetGoOfText();
}

void SharedUString<UTF8>::Clear() {
  bool shared = !count_.IsUnique();
  LetGoOfText();
  if (shared) {
    // The other holders keep the old count; this one starts afresh.
    SharedReferenceCount fresh;
    count_.Swap(fresh);
  }
}

void SharedUString<UTF8>::LetGoOfText() noexcept {
  if (count_.IsUnique()) {
    text_.Clear();
  } else {
    text_.MakeInline();
  }
}

void SharedUString<UTF8>::ShareFrom(const SharedUString& other) noexcept {
  const CopiedUString<UTF8>& source = other.text_;
  if (source.IsInline()) {
    text_.CopyInlineText(source);
    return;
  }
  text_.begin_ = source.begin_;
  text_.end_ = source.end_;
  text_.capacity_ = source.capacity_;
}
