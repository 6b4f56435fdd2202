#pragma once

#include "base/settings/setting_iterator.h"

namespace WindowsPlatform {

// Owns one setting iterator, or none, and releases it when destroyed or
// replaced. Move-only: an iterator has exactly one owner.
class WindowsSettingIterator {
 public:
  WindowsSettingIterator() noexcept = default;
  explicit WindowsSettingIterator(WSIInterface* iterator) noexcept : iterator_(iterator) {}
  WindowsSettingIterator(WindowsSettingIterator&& other) noexcept : iterator_(other.Detach()) {}
  WindowsSettingIterator& operator=(WindowsSettingIterator&& other) noexcept {
    if (this != &other) Reset(other.Detach());
    return *this;
  }
  WindowsSettingIterator(const WindowsSettingIterator&) = delete;
  WindowsSettingIterator& operator=(const WindowsSettingIterator&) = delete;
  ~WindowsSettingIterator() { Reset(); }

  WSIInterface* Get() const noexcept { return iterator_; }
  WSIInterface* operator->() const noexcept { return iterator_; }
  explicit operator bool() const noexcept { return iterator_ != nullptr; }

  // Releases the iterator held and takes ownership of the given one.
  void Reset(WSIInterface* iterator = nullptr) noexcept {
    WSIInterface* old = iterator_;
    iterator_ = iterator;
    if (old != nullptr) old->Release();
  }

  // Gives up ownership without releasing.
  WSIInterface* Detach() noexcept {
    WSIInterface* it = iterator_;
    iterator_ = nullptr;
    return it;
  }

 private:
  WSIInterface* iterator_ = nullptr;
};

}  // namespace WindowsPlatform
