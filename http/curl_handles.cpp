/*
 * Moves and releases the libcurl handles the holders own. A move takes the pointer and leaves null
 * behind, so one holder at a time releases it. A membership owns neither of its two handles, only
 * the link between them, so it must be removed or ended while both still exist.
 */
#include "http/curl_handles.h"

#include <utility>

#include "http/curl_calls.h"

namespace curl {

EasyHandle::EasyHandle(EasyHandle&& other) noexcept : easy_(std::exchange(other.easy_, nullptr)) {}

EasyHandle& EasyHandle::operator=(EasyHandle&& other) noexcept {
  // Without this test a self-move would release the handle and then keep the dead pointer.
  if (this != &other) {
    EasyCleanup(easy_);
    easy_ = std::exchange(other.easy_, nullptr);
  }
  return *this;
}

EasyHandle::~EasyHandle() { EasyCleanup(easy_); }

MultiHandle::MultiHandle(MultiHandle&& other) noexcept
    : multi_(std::exchange(other.multi_, nullptr)) {}

MultiHandle& MultiHandle::operator=(MultiHandle&& other) noexcept {
  if (this != &other) {
    try {
      // An exception leaving a noexcept function would end the process, so a failed cleanup is
      // swallowed and the new handle is still taken over.
      MultiCleanup(multi_);
    } catch (...) {
    }
    multi_ = std::exchange(other.multi_, nullptr);
  }
  return *this;
}

MultiHandle::~MultiHandle() {
  try {
    MultiCleanup(multi_);
  } catch (...) {
  }
}

MultiMembership::MultiMembership(MultiMembership&& other) noexcept
    : multi_(std::exchange(other.multi_, nullptr)), easy_(std::exchange(other.easy_, nullptr)) {}

MultiMembership& MultiMembership::operator=(MultiMembership&& other) noexcept {
  if (this != &other) {
    try {
      Remove();
    } catch (...) {
    }
    multi_ = std::exchange(other.multi_, nullptr);
    easy_ = std::exchange(other.easy_, nullptr);
  }
  return *this;
}

MultiMembership::~MultiMembership() {
  try {
    Remove();
  } catch (...) {
  }
}

MultiMembership MultiMembership::Add(CURLM* multi, CURL* easy) {
  // Added before the membership exists: if this throws, there is nothing to remove.
  MultiAddHandle(multi, easy);
  MultiMembership membership;
  membership.multi_ = multi;
  membership.easy_ = easy;
  return membership;
}

void MultiMembership::Remove() {
  // Both fields are emptied before the call that may throw, so the destructor cannot remove the
  // same handle twice.
  CURLM* multi = std::exchange(multi_, nullptr);
  CURL* easy = std::exchange(easy_, nullptr);
  if (multi != nullptr) MultiRemoveHandle(multi, easy);
}

HeaderList::HeaderList(HeaderList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}

HeaderList& HeaderList::operator=(HeaderList&& other) noexcept {
  if (this != &other) {
    SListFreeAll(list_);
    list_ = std::exchange(other.list_, nullptr);
  }
  return *this;
}

HeaderList::~HeaderList() { SListFreeAll(list_); }

void HeaderList::Append(const char* line) { SListAppend(list_, line); }

void HeaderList::Clear() noexcept { SListFreeAll(std::exchange(list_, nullptr)); }

}  // namespace curl
