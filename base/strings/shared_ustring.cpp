#include "base/strings/shared_ustring.h"

#include <utility>

SharedUString<UTF8>::SharedUString() = default;

SharedUString<UTF8>::SharedUString(CopiedUString<UTF8> text) : text_(std::move(text)) {}

SharedUString<UTF8>::SharedUString(const SharedUString& other) : count_(other.count_) {
  ShareFrom(other);
}

SharedUString<UTF8>& SharedUString<UTF8>::operator=(const SharedUString& other) {
  if (this == &other) return *this;
  DropShare();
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
  // The (already empty) text is destroyed after this.
  DropShare();
}

void SharedUString<UTF8>::Clear() {
  if (count_.IsUnique()) {
    // No other holder exists, and none can appear meanwhile: only this
    // holder could be copied, and it is used by one thread at a time.
    text_.Clear();
    return;
  }
  // The other holders keep the old count; this one starts afresh. The fresh
  // count is made first, so a failure leaves everything as it was.
  SharedReferenceCount old;
  count_.Swap(old);
  if (old.ReleaseIsLast()) {
    text_.Clear();  // the other holders ended meanwhile
  } else {
    text_.MakeInline();
  }
}

void SharedUString<UTF8>::DropShare() noexcept {
  // Deciding whether this was the last holder and giving up the share is one
  // locked step, so holders ending on several threads at once free the
  // buffer exactly once.
  if (count_.ReleaseIsLast()) {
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
