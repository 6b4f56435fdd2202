#include "base/json/json_value_maker.h"

#include <utility>

#include "base/json/json_errors.h"

namespace {

// A new value of the kind, held as a JSONValue; the value and its count are
// one allocation.
template <class Kind, class... Args>
SharingPtr<JSONValue> Made(Args&&... args) {
  return SharingPtr<Kind>::Make(std::forward<Args>(args)...);
}

}  // namespace

JSONValueMaker::JSONValueMaker() = default;

JSONValueMaker::~JSONValueMaker() = default;

void JSONValueMaker::BeginDocument() {}
void JSONValueMaker::EndDocument() {}

void JSONValueMaker::BeginObject() { valueStack_.push_back(Made<JSONObject>()); }
void JSONValueMaker::BeginArray() { valueStack_.push_back(Made<JSONArray>()); }

void JSONValueMaker::EndObject() { EndContainer(); }
void JSONValueMaker::EndArray() { EndContainer(); }

void JSONValueMaker::EndContainer() { Place(PopValue()); }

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
  return value;
}

void JSONValueMaker::Place(SharingPtr<JSONValue> value) {
  if (valueStack_.empty()) {
    valueStack_.push_back(std::move(value));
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
