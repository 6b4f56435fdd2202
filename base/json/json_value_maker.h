// JSONValueMaker: a JSONReceiver that builds a tree of JSONValue objects from
// a reader's events.
//
// Containers wait on the value stack while they are open and are added to
// their parent only when they close, so a parent never sees an unfinished
// child. The name of an object-valued member waits in the pending names while
// the child is open; names inside the child are queued after it and taken
// before it, so the queue is used as a stack. Once a document is complete the
// stack holds exactly its top-level value.
#pragma once

#include <deque>

#include "base/json/json_receiver.h"
#include "base/json/json_value.h"
#include "base/strings/auto_ustring.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/ustring_receiver.h"
#include "base/strings/utext_receiver.h"
#include "base/sync/sharing_ptr.h"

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
  void BeginText();
  // Ends the text under way; NoJSONValue when none was begun.
  void EndText();
  // The innermost open value, removed from the stack; NoJSONValue when the
  // stack is empty.
  SharingPtr<JSONValue> PopValue();
  // Adds a finished value to the innermost open container, or keeps it as the
  // top-level value.
  void Place(const SharingPtr<JSONValue>& value);
  void EndContainer();

  AutoUString<UTF8> text_;
  UStringReceiver<AutoUString<UTF8>> textReceiver_;
  UTextReceiver<UTF8>* currentTextReceiver_ = nullptr;
  std::deque<CopiedUString<UTF8>> pendingNames_;
  std::deque<SharingPtr<JSONValue>> valueStack_;
};
