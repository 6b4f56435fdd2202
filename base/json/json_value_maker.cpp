/*
 * Turns a stream of JSON events into a tree, using explicit stacks instead of recursion. Opening a
 * container pushes it with a frame; finished values go through Place, which queues them in
 * elements_ or members_, and EndContainer moves the container's share of the queue into it and
 * places it in its parent. Names and strings share text_, where the bytes below textStart_ belong
 * to names still needed. valueStack_ and frames_ must always have the same length.
 */
#include "base/json/json_value_maker.h"

#include <cstring>
#include <utility>

#include "base/json/json_arena.h"
#include "base/json/json_errors.h"

JSONValueMaker::JSONValueMaker() = default;

// Values still on the stack end after the arena's hold is given up; the arena
// goes when the last of them does.
JSONValueMaker::~JSONValueMaker() { LetArenaGo(); }

void JSONValueMaker::BeginDocument() { LetArenaGo(); }
void JSONValueMaker::EndDocument() { LetArenaGo(); }

JSONArena& JSONValueMaker::Arena() {
  if (arena_ == nullptr) arena_ = JSONArena::Open();
  return *arena_;
}

// Close has to come before Release, which may give up the last hold on the arena. arena_ is null
// afterwards, so a repeated call, as from EndDocument and then the destructor, does nothing.
void JSONValueMaker::LetArenaGo() noexcept {
  if (arena_ == nullptr) return;
  arena_->Close();
  std::exchange(arena_, nullptr)->Release();
}

template <class Kind, class... Args>
SharingPtr<JSONValue> JSONValueMaker::Made(Args&&... args) {
  return SharingPtr<Kind>::MakeIn(Arena(), std::forward<Args>(args)...);
}

void JSONValueMaker::BeginObject() {
  Push(Made<JSONObject>(JSONMemberMap::InArena()), Open::kObject);
}
void JSONValueMaker::BeginArray() {
  Push(Made<JSONArray>(JSONElementList::InArena()), Open::kArray);
}

void JSONValueMaker::EndObject() { EndContainer(); }
void JSONValueMaker::EndArray() { EndContainer(); }

// The frame notes the queue's length at opening, so whatever is queued from start on belongs to
// this container. In [1,2,[3]] the inner array gets start 2 and takes only the element at index 2
// when it closes.
void JSONValueMaker::Push(SharingPtr<JSONValue> value, Open open) {
  Frame frame{open, 0, textStart_};
  if (open == Open::kArray) frame.start = elements_.size();
  if (open == Open::kObject) frame.start = members_.size();
  frames_.push_back(frame);
  try {
    valueStack_.push_back(std::move(value));
  } catch (...) {
    // Without this the frame would stay behind with no value, and the two stacks would no longer
    // match.
    frames_.pop_back();
    throw;
  }
}

void JSONValueMaker::EndContainer() {
  if (valueStack_.empty()) throw NoJSONValue();
  // Copied, because PopValue removes the frame along with the value.
  const Frame frame = frames_.back();
  SharingPtr<JSONValue> container = PopValue();
  if (frame.open == Open::kArray) {
    // The elements waiting for this array move in, into room of their number.
    auto& array = static_cast<JSONArray&>(*container);
    array.elements_.ReserveExactly(elements_.size() - frame.start);
    for (std::size_t i = frame.start; i != elements_.size(); ++i) {
      array.elements_.push_back(std::move(elements_[i]));
    }
    elements_.resize(frame.start);
  } else if (frame.open == Open::kObject) {
    // Must run before DropNames, since the member names are still read from the text buffer.
    TakeMembers(static_cast<JSONObject&>(*container), frame.start);
    // The names of this object's members are no longer needed, nor any
    // name after them that no one waits for.
    std::size_t keep = frame.textKept;
    // A name still pending, such as the one this object will be stored under, must survive the
    // cut. In {"a":{"b":1}} the inner object closes with keep 1, so "b" goes and "a" stays.
    if (!pendingNames_.empty()) {
      const Name& last = pendingNames_.back();
      if (last.offset + last.length > keep) keep = last.offset + last.length;
    }
    DropNames(keep);
  }
  // Comes after the queues are cut back, so that the container lands directly behind the earlier
  // items of its parent.
  Place(std::move(container));
}

void JSONValueMaker::TakeMembers(JSONObject& object, std::size_t start) {
  const std::size_t count = members_.size() - start;
  if (count == 0) return;
  Member* const members = members_.data() + start;
  names_.resize(count);
  for (std::size_t i = 0; i != count; ++i) names_[i] = NameText(members[i].name);
  // A null result means the members can go in as they stand. Otherwise each entry gives the index
  // of the name and, separately, of the value to use: for names b, a, b the entries are (1, 1) and
  // (0, 2), so b keeps its first name and takes its last value.
  const std::vector<JSONMemberOrder::Entry>* const order = memberOrder_.Sort(names_.data(), count);
  JSONMemberMap& map = object.members_;
  if (order == nullptr) {
    map.ReserveExactly(count);
    for (std::size_t i = 0; i != count; ++i) {
      map.AppendInOrder(names_[i], std::move(members[i].value));
    }
  } else {
    map.ReserveExactly(order->size());
    for (const JSONMemberOrder::Entry& entry : *order) {
      map.AppendInOrder(names_[entry.name], std::move(members[entry.value].value));
    }
  }
  // This also releases the values that a later equal name replaced.
  members_.resize(start);
}

void JSONValueMaker::DropNames(std::size_t keep) {
  if (keep >= textStart_) return;
  // A text under way (only events out of the reader's order leave one
  // here) moves down with the names.
  const std::size_t length = text_.Length() - textStart_;
  // The two ranges may overlap, hence memmove. With textStart_ 8, a text of 3 bytes and keep 2,
  // bytes 8 to 10 move to 2 to 4 and the buffer then ends at 5.
  std::memmove(text_.begin() + keep, text_.begin() + textStart_, length);
  text_.SetEnd(text_.begin() + keep + length);
  textStart_ = keep;
}

void JSONValueMaker::BeginName() { BeginText(); }
void JSONValueMaker::BeginString() { BeginText(); }

void JSONValueMaker::BeginText() {
  textBegun_ = true;
  // Drops whatever follows the waiting names, so an unfinished earlier text does not run into this
  // one.
  text_.SetEnd(text_.begin() + textStart_);
}

void JSONValueMaker::Text(UTextRange<UTF8> piece) {
  if (!textBegun_) throw NoJSONValue();
  text_.Append(piece);
}

void JSONValueMaker::EndText() {
  if (!textBegun_) throw NoJSONValue();
}

void JSONValueMaker::EndName() {
  EndText();
  const std::size_t end = text_.Length();
  pendingNames_.push_back(Name{textStart_, end - textStart_});
  // Moving textStart_ past the name protects it from the next text, which is written behind it.
  textStart_ = end;
}

void JSONValueMaker::EndString() {
  EndText();
  SharingPtr<JSONValue> value =
      Made<JSONString>(UTextRange<UTF8>(text_.begin() + textStart_, text_.end()));
  // The JSONString has its own copy of the text, so the bytes can be reused at once.
  text_.SetEnd(text_.begin() + textStart_);
  Place(std::move(value));
}

void JSONValueMaker::Integer(std::int64_t value) {
  Place(Made<JSONInteger>(value));
}

void JSONValueMaker::UnsignedInteger(std::uint64_t value) {
  Place(Made<JSONUnsignedInteger>(value));
}

void JSONValueMaker::Float(double value) { Place(Made<JSONFloat>(value)); }

void JSONValueMaker::Bool(bool value) { Place(Made<JSONBool>(value)); }

void JSONValueMaker::Null() { Place(Made<JSONNull>()); }

SharingPtr<JSONValue> JSONValueMaker::PopValue() {
  if (valueStack_.empty()) throw NoJSONValue();
  SharingPtr<JSONValue> value(std::move(valueStack_.back()));
  valueStack_.pop_back();
  frames_.pop_back();
  return value;
}

void JSONValueMaker::Place(SharingPtr<JSONValue> value) {
  if (valueStack_.empty()) {
    Push(std::move(value), Open::kNot);
    return;
  }
  const Open open = frames_.back().open;
  if (open == Open::kArray) {
    elements_.push_back(std::move(value));
    return;
  }
  if (open == Open::kObject) {
    if (pendingNames_.empty()) throw NoJSONValue();
    members_.push_back(Member{pendingNames_.back(), std::move(value)});
    pendingNames_.pop_back();
    return;
  }
  // Reached when the entry is a finished top-level value, which was pushed as kNot. A closed array
  // or object takes the new value in directly; the other kinds throw from AddValue.
  JSONValue& innermost = *valueStack_.back();
  if (innermost.IsObject()) {
    if (pendingNames_.empty()) throw NoJSONValue();
    innermost.AddPair(CopiedUString<UTF8>(NameText(pendingNames_.back())), std::move(value));
    pendingNames_.pop_back();
  } else {
    innermost.AddValue(std::move(value));
  }
}

SharingPtr<JSONValue> JSONValueMaker::Value() const {
  if (valueStack_.empty()) throw NoJSONValue();
  return valueStack_.back();
}
