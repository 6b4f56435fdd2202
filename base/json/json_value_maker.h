// JSONValueMaker: a JSONReceiver that builds a tree of JSONValue objects from
// a reader's events.
//
// Containers wait on the value stack while they are open and are added to
// their parent only when they close, so a parent never sees an unfinished
// child. The name of an object-valued member waits in the pending names while
// the child is open; names inside the child are queued after it and taken
// before it, so the queue is used as a stack. Once a document is complete the
// stack holds exactly its top-level value.
//
// The text of names and strings is gathered in one buffer that the maker
// keeps from one text to the next, so that only the finished text is copied
// (into the pending names or a JSONString), and values change hands by
// moving, without touching their reference counts. The elements of an open
// array wait in the maker and move into the array when it closes.
//
// The values of each document, their count blocks and the nodes of its
// objects' members are cut from one JSONArena, which the tree's values keep
// alive and which goes as a few blocks when the last of them ends.
#pragma once

#include <cstddef>
#include <vector>

#include "base/json/json_receiver.h"
#include "base/json/json_value.h"
#include "base/strings/copied_ustring.h"
#include "base/sync/sharing_ptr.h"

class JSONArena;

class JSONValueMaker : public JSONReceiver {
 public:
  JSONValueMaker();
  ~JSONValueMaker() override;

  void BeginDocument() override;
  void EndDocument() override;
  void BeginObject() override;
  void EndObject() override;
  void BeginArray() override;
  void EndArray() override;
  void BeginName() override;
  void EndName() override;
  void BeginString() override;
  void EndString() override;
  void Text(UTextRange<UTF8> piece) override;
  void Integer(std::int64_t value) override;
  void UnsignedInteger(std::uint64_t value) override;
  void Float(double value) override;
  void Bool(bool value) override;
  void Null() override;

  // The top-level value (a shared reference), or NoJSONValue when none was
  // made.
  SharingPtr<JSONValue> Value() const;

 private:
  // Starts a new text in the buffer.
  void BeginText();
  // Ends the text under way; NoJSONValue when none was ever begun.
  void EndText();
  // The innermost open value, removed from the stack; NoJSONValue when the
  // stack is empty.
  SharingPtr<JSONValue> PopValue();
  // Adds a finished value to the innermost open container, or keeps it as the
  // top-level value.
  void Place(SharingPtr<JSONValue> value);
  void EndContainer();
  // Puts a value on the stack, with where its elements begin when it is an
  // open array.
  static constexpr std::size_t kNotOpenArray = static_cast<std::size_t>(-1);
  void Push(SharingPtr<JSONValue> value, std::size_t elementsStart);
  // The arena of the document under way, opened with its first value.
  JSONArena& Arena();
  // Closes the arena of the document under way and gives up its hold.
  void LetArenaGo() noexcept;
  // A new value of the kind, placed in the arena with its count block.
  template <class Kind, class... Args>
  SharingPtr<JSONValue> Made(Args&&... args);

  // The text under way; its buffer is kept for the next one.
  CopiedUString<UTF8> text_;
  bool textBegun_ = false;
  std::vector<CopiedUString<UTF8>> pendingNames_;
  std::vector<SharingPtr<JSONValue>> valueStack_;
  // The elements of the open arrays, innermost last, and for each entry of
  // the value stack where its own begin (kNotOpenArray for any other value);
  // an array takes its elements when it closes, so that they are moved once
  // into room of their number.
  std::vector<SharingPtr<JSONValue>> elements_;
  std::vector<std::size_t> arrayStarts_;
  // The arena of the document under way, held; null before its first value.
  JSONArena* arena_ = nullptr;
};
