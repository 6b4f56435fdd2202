// Owning holders of libcurl handles: an easy handle, a multi handle, the
// membership of an easy handle in a multi handle, and a header list. Each
// releases through the wrappers of curl_calls.h when it ends, ignoring a
// failed release; they move but do not copy, and a move into a holder first
// releases what it held.
#pragma once

#include <curl/curl.h>

namespace curl {

class EasyHandle {
 public:
  EasyHandle() noexcept = default;
  explicit EasyHandle(CURL* easy) noexcept : easy_(easy) {}
  EasyHandle(EasyHandle&& other) noexcept;
  EasyHandle& operator=(EasyHandle&& other) noexcept;
  ~EasyHandle();

  CURL* Get() const noexcept { return easy_; }

 private:
  CURL* easy_ = nullptr;
};

class MultiHandle {
 public:
  MultiHandle() noexcept = default;
  explicit MultiHandle(CURLM* multi) noexcept : multi_(multi) {}
  MultiHandle(MultiHandle&& other) noexcept;
  MultiHandle& operator=(MultiHandle&& other) noexcept;
  ~MultiHandle();

  CURLM* Get() const noexcept { return multi_; }

 private:
  CURLM* multi_ = nullptr;
};

// An easy handle added to a multi handle; ending it removes the easy handle.
class MultiMembership {
 public:
  MultiMembership() noexcept = default;
  MultiMembership(MultiMembership&& other) noexcept;
  MultiMembership& operator=(MultiMembership&& other) noexcept;
  ~MultiMembership();

  // Adds the easy handle to the multi handle (MultiAddHandle).
  static MultiMembership Add(CURLM* multi, CURL* easy);
  // Removes the easy handle now (MultiRemoveHandle, which may throw); the
  // membership is empty afterwards, also when the removal failed.
  void Remove();
  bool Empty() const noexcept { return easy_ == nullptr; }

 private:
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
};

class HeaderList {
 public:
  HeaderList() noexcept = default;
  HeaderList(HeaderList&& other) noexcept;
  HeaderList& operator=(HeaderList&& other) noexcept;
  ~HeaderList();

  // Appends a copy of the NUL-terminated line (SListAppend).
  void Append(const char* line);
  // Frees every line.
  void Clear() noexcept;
  curl_slist* Get() const noexcept { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

}  // namespace curl
