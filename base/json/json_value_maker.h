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
// (into a JSONString or a member), and values change hands by moving,
// without touching their reference counts. The names that wait for their
// values and for their objects stay in that buffer, before the text under
// way. The elements of an open array and the members of an open object wait
// in the maker: an array takes its elements when it closes, an object its
// members, sorted by name once (the first of two equal names stays, with the
// value of the later one), each into room of their number.
//
// The values of each document, their count blocks and the room of its
// objects' members and arrays' elements are cut from one JSONArena, which
// the tree's values keep alive and which goes as a few blocks when the last
// of them ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/json/json_member_order.h"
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
  // What an entry of the value stack is: an open array or object that the
  // maker fills when it closes, or any other value.
  enum class Open : std::uint8_t { kNot, kArray, kObject };
  // Puts a value on the stack.
  void Push(SharingPtr<JSONValue> value, Open open);
  // Moves the waiting members of the innermost object into it, in name order.
  void TakeMembers(JSONObject& object, std::size_t start);
  // Gives up the text of names no longer needed, down to `keep`.
  void DropNames(std::size_t keep);
  // The arena of the document under way, opened with its first value.
  JSONArena& Arena();
  // Closes the arena of the document under way and gives up its hold.
  void LetArenaGo() noexcept;
  // A new value of the kind, placed in the arena with its count block.
  template <class Kind, class... Args>
  SharingPtr<JSONValue> Made(Args&&... args);

  // A name in the text buffer.
  struct Name {
    std::size_t offset;
    std::size_t length;
  };
  UTextRange<UTF8> NameText(const Name& name) const noexcept {
    return UTextRange<UTF8>(text_.begin() + name.offset, text_.begin() + name.offset + name.length);
  }
  struct Member {
    Name name;
    SharingPtr<JSONValue> value;
  };
  // For each entry of the value stack: what it is, where its waiting
  // elements or members begin, and for an object the end of the names that
  // were needed when it opened.
  struct Frame {
    Open open;
    std::size_t start;
    std::size_t textKept;
  };

  // The names still needed (in pendingNames_ and members_), then the text
  // under way from textStart_; the buffer is kept for the next texts.
  CopiedUString<UTF8> text_;
  std::size_t textStart_ = 0;
  bool textBegun_ = false;
  std::vector<Name> pendingNames_;
  std::vector<SharingPtr<JSONValue>> valueStack_;
  std::vector<Frame> frames_;
  // The elements of the open arrays and the members of the open objects,
  // innermost last.
  std::vector<SharingPtr<JSONValue>> elements_;
  std::vector<Member> members_;
  // Puts an object's members into name order when it closes.
  JSONMemberOrder memberOrder_;
  std::vector<UTextRange<UTF8>> names_;
  // The arena of the document under way, held; null before its first value.
  JSONArena* arena_ = nullptr;
};
