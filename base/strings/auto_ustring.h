// AutoUString: an owning string with the representation and operations of
// CopiedUString, for a target that may take over another string's buffer
// (spare capacity included) instead of receiving an exact copy. Constructing
// one from a range copies the units, as CopiedUString does.
#pragma once

#include <utility>

#include "base/strings/copied_ustring.h"

template <class Encoding>
class AutoUString : public CopiedUString<Encoding> {
  using Base = CopiedUString<Encoding>;

 public:
  using Base::Base;

  AutoUString() noexcept = default;
  AutoUString(const AutoUString&) = default;
  AutoUString(AutoUString&&) noexcept = default;

  // Takes the other string's buffer over (a heap buffer is not copied).
  AutoUString(Base&& other) noexcept : Base(std::move(other)) {}

  // An exact copy of the other string's text.
  AutoUString(const Base& other) : Base(other) {}

  AutoUString& operator=(const AutoUString& other) {
    Base::operator=(other);
    return *this;
  }
  AutoUString& operator=(AutoUString&& other) noexcept {
    Base::operator=(std::move(other));
    return *this;
  }
  AutoUString& operator=(Base&& other) noexcept {
    Base::operator=(std::move(other));
    return *this;
  }
  AutoUString& operator=(const Base& other) {
    Base::operator=(other);
    return *this;
  }

  ~AutoUString() = default;
};
