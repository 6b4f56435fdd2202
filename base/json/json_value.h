// The JSON document model: JSONValue and its eight kinds.
//
// Values are always held through SharingPtr<JSONValue>, so subtrees are shared,
// not copied, when they are passed around. An object keeps its members in the
// byte order of their names (not in document order) and holds each name once;
// an array keeps its elements in the order they were added.
//
// Every value of a parsed tree lies in its document's storage (JSONArena),
// which is freed as a whole when the last value of that document ends. A
// value taken from a parsed tree (a member's value, an element) and kept
// therefore keeps the whole document's storage: a short string kept from a
// document of megabytes holds all of those megabytes. Copy out what is to be
// kept long after the document (the text of a string, a number) instead of
// keeping its value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/json/json_abstract_value.h"
#include "base/json/json_element_list.h"
#include "base/json/json_member_map.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "base/sync/sharing_ptr.h"

class JSONObject;
class JSONArray;
class JSONString;
class JSONInteger;
class JSONUnsignedInteger;
class JSONFloat;
class JSONBool;
class JSONNull;

// What JSONValue::Accept calls: one operation per kind.
class JSONValueVisitor {
 public:
  virtual ~JSONValueVisitor();
  virtual void Object(const JSONObject& value) = 0;
  virtual void Array(const JSONArray& value) = 0;
  virtual void Null(const JSONNull& value) = 0;
  virtual void Bool(const JSONBool& value) = 0;
  virtual void Float(const JSONFloat& value) = 0;
  virtual void UnsignedInteger(const JSONUnsignedInteger& value) = 0;
  virtual void Integer(const JSONInteger& value) = 0;
  virtual void String(const JSONString& value) = 0;
};

class JSONObject : public JSONValue {
 public:
  // The members in name order: it->first is the name, it->second the value.
  using Members = JSONMemberMap;

  JSONObject() = default;
  // An object that lies in room of a JSONArena (JSONValueMaker places the
  // objects it makes there); its members are kept in room of that arena.
  explicit JSONObject(JSONMemberMap::InArena inArena) : members_(inArena) {}
  // Releases nested containers one after another, not one inside the other,
  // so a deep tree does not exhaust the stack.
  ~JSONObject() override;

  void Accept(JSONValueVisitor& visitor) const override;
  bool IsObject() const override;
  // A name already present keeps its stored text and gets the new value; the
  // old value's reference is released.
  void AddPair(CopiedUString<UTF8> name, SharingPtr<JSONValue> value) override;

  // The value of the member with exactly this name, or null when there is
  // none. It stays valid while the object lives, AddPair included (a new
  // value for the name is seen through it). A value kept from a parsed tree
  // keeps the whole document's storage (see the top of this file).
  const SharingPtr<JSONValue>* Find(const UTextRange<UTF8>& name) const;

  std::size_t Size() const noexcept { return members_.size(); }
  // Iteration in name order. An iterator stays valid when AddPair adds
  // members, even within the loop: it stays at its member and goes on in the
  // new name order, so a member added after it in that order is visited and
  // one added before it is not.
  Members::const_iterator begin() const noexcept { return members_.begin(); }
  Members::const_iterator end() const noexcept { return members_.end(); }

  // "object", the expected type of a type mismatch.
  static UTextRange<UTF8> TypeName() noexcept { return "object"; }

 private:
  friend class JSONTreeRelease;
  // Moves a finished object's members in at once, in name order.
  friend class JSONValueMaker;
  Members members_;
};

class JSONArray : public JSONValue {
 public:
  // The elements in order.
  using Elements = JSONElementList;

  JSONArray() = default;
  // An array that lies in room of a JSONArena (JSONValueMaker places the
  // arrays it makes there); its elements are kept in room of that arena.
  explicit JSONArray(JSONElementList::InArena inArena) : elements_(inArena) {}
  // Releases nested containers one after another (see ~JSONObject).
  ~JSONArray() override;

  void Accept(JSONValueVisitor& visitor) const override;
  bool IsArray() const override;
  void AddValue(SharingPtr<JSONValue> value) override;

  std::size_t Count() const noexcept { return elements_.size(); }
  // An element kept from a parsed tree keeps the whole document's storage
  // (see the top of this file).
  const SharingPtr<JSONValue>& operator[](std::size_t index) const noexcept {
    return elements_[index];
  }
  // Iteration in the order the elements were added.
  Elements::const_iterator begin() const noexcept { return elements_.begin(); }
  Elements::const_iterator end() const noexcept { return elements_.end(); }

 private:
  friend class JSONTreeRelease;
  // Moves a finished array's elements in at once, into room of their number.
  friend class JSONValueMaker;
  Elements elements_;
};

// A string value: its bytes with escapes resolved; any byte, NUL included.
class JSONString : public JSONValue {
 public:
  explicit JSONString(const UTextRange<UTF8>& text) : text_(text) {}
  void Accept(JSONValueVisitor& visitor) const override;
  const CopiedUString<UTF8>& Text() const noexcept { return text_; }

  // "string", the expected type of a type mismatch.
  static UTextRange<UTF8> TypeName() noexcept { return "string"; }

 private:
  CopiedUString<UTF8> text_;
};

class JSONInteger : public JSONValue {
 public:
  explicit JSONInteger(std::int64_t value) noexcept : value_(value) {}
  void Accept(JSONValueVisitor& visitor) const override;
  std::int64_t Value() const noexcept { return value_; }

 private:
  std::int64_t value_;
};

// An integer above 2^63 - 1.
class JSONUnsignedInteger : public JSONValue {
 public:
  explicit JSONUnsignedInteger(std::uint64_t value) noexcept : value_(value) {}
  void Accept(JSONValueVisitor& visitor) const override;
  std::uint64_t Value() const noexcept { return value_; }

 private:
  std::uint64_t value_;
};

class JSONFloat : public JSONValue {
 public:
  explicit JSONFloat(double value) noexcept : value_(value) {}
  void Accept(JSONValueVisitor& visitor) const override;
  double Value() const noexcept { return value_; }

 private:
  double value_;
};

class JSONBool : public JSONValue {
 public:
  explicit JSONBool(bool value) noexcept : value_(value) {}
  void Accept(JSONValueVisitor& visitor) const override;
  bool Value() const noexcept { return value_; }

 private:
  bool value_;
};

class JSONNull : public JSONValue {
 public:
  void Accept(JSONValueVisitor& visitor) const override;
  bool IsNull() const override;
};
