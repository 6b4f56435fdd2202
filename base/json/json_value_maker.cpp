#include "base/json/json_value_maker.h"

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

void JSONValueMaker::LetArenaGo() noexcept {
  if (arena_ == nullptr) return;
  arena_->Close();
  std::exchange(arena_, nullptr)->Release();
}

template <class Kind, class... Args>
SharingPtr<JSONValue> JSONValueMaker::Made(Args&&... args) {
  return SharingPtr<Kind>::MakeIn(Arena(), std::forward<Args>(args)...);
}

void JSONValueMaker::BeginObject() { Push(Made<JSONObject>(Arena()), kNotOpenArray); }
void JSONValueMaker::BeginArray() { Push(Made<JSONArray>(Arena()), elements_.size()); }

void JSONValueMaker::EndObject() { EndContainer(); }
void JSONValueMaker::EndArray() { EndContainer(); }

void JSONValueMaker::Push(SharingPtr<JSONValue> value, std::size_t elementsStart) {
  arrayStarts_.push_back(elementsStart);
  try {
    valueStack_.push_back(std::move(value));
  } catch (...) {
    arrayStarts_.pop_back();
    throw;
  }
}

void JSONValueMaker::EndContainer() {
  const std::size_t start = valueStack_.empty() ? kNotOpenArray : arrayStarts_.back();
  SharingPtr<JSONValue> container = PopValue();
  if (start != kNotOpenArray) {
    // The elements waiting for this array move in, into room of their number.
    auto& array = static_cast<JSONArray&>(*container);
    array.elements_.reserve(elements_.size() - start);
    for (std::size_t i = start; i != elements_.size(); ++i) {
      array.elements_.push_back(std::move(elements_[i]));
    }
    elements_.resize(start);
  }
  Place(std::move(container));
}

void JSONValueMaker::BeginName() { BeginText(); }
void JSONValueMaker::BeginString() { BeginText(); }

void JSONValueMaker::BeginText() {
  textBegun_ = true;
  text_.SetEnd(text_.begin());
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
  pendingNames_.emplace_back(text_.Text());
  text_.SetEnd(text_.begin());
}

void JSONValueMaker::EndString() {
  EndText();
  SharingPtr<JSONValue> value = Made<JSONString>(text_.Text());
  text_.SetEnd(text_.begin());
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
  arrayStarts_.pop_back();
  return value;
}

void JSONValueMaker::Place(SharingPtr<JSONValue> value) {
  if (valueStack_.empty()) {
    Push(std::move(value), kNotOpenArray);
    return;
  }
  if (arrayStarts_.back() != kNotOpenArray) {
    elements_.push_back(std::move(value));
    return;
  }
  JSONValue& innermost = *valueStack_.back();
  if (innermost.IsObject()) {
    if (pendingNames_.empty()) throw NoJSONValue();
    innermost.AddPair(std::move(pendingNames_.back()), std::move(value));
    pendingNames_.pop_back();
  } else {
    innermost.AddValue(std::move(value));
  }
}

SharingPtr<JSONValue> JSONValueMaker::Value() const {
  if (valueStack_.empty()) throw NoJSONValue();
  return valueStack_.back();
}
