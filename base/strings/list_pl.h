// ListPL<T>: the library's singly linked list. It owns its nodes; elements
// are appended at the tail and keep their order from head to tail. A cursor
// marks a read position, set to the head by Rewind.
#pragma once

#include <cstdint>

template <class T>
class ListPL {
 public:
  struct Node {
    Node* next;
    T element;
  };

  // The empty list: count 0, every pointer null. Constant, so a process-wide
  // list is empty before any code runs.
  constexpr ListPL() noexcept = default;
  ListPL(const ListPL&) = delete;
  ListPL& operator=(const ListPL&) = delete;

  // Frees every node, then leaves the list empty.
  virtual ~ListPL() { Clear(); }

  // Appends a copy of the element and returns the stored copy. When the copy
  // or its node cannot be made, the exception leaves and the list is
  // unchanged.
  virtual T& Append(const T& element) {
    Node* node = new Node{nullptr, element};
    if (head_ == nullptr) {
      head_ = node;
    } else {
      tail_->next = node;
    }
    tail_ = node;
    ++count_;
    return node->element;
  }

  // Sets the read position to the head.
  virtual void Rewind() { cursor_ = head_; }

  std::uint32_t Count() const noexcept { return count_; }
  Node* Head() const noexcept { return head_; }
  Node* Tail() const noexcept { return tail_; }
  Node* Cursor() const noexcept { return cursor_; }

 private:
  void Clear() noexcept {
    for (Node* node = head_; node != nullptr;) {
      Node* next = node->next;
      delete node;
      node = next;
    }
    count_ = 0;
    head_ = nullptr;
    tail_ = nullptr;
    cursor_ = nullptr;
  }

  std::uint32_t count_ = 0;
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  Node* cursor_ = nullptr;
};
