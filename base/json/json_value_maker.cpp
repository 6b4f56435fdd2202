#include "base/json/json_value_maker.h"

#include <utility>

#include "base/json/json_errors.h"

JSONValueMaker::JSONValueMaker() : textReceiver_(text_, 256) {}

JSONValueMaker::~JSONValueMaker() = default;

void JSONValueMaker::BeginDocument() {}
void JSONValueMaker::EndDocument() {}

void JSONValueMaker::BeginObject() { valueStack_.push_back(SharingPtr<JSONValue>(new JSONObject)); }
void JSONValueMaker::BeginArray() { valueStack_.push_back(SharingPtr<JSONValue>(new JSONArray)); }

void JSONValueMaker::EndObject() { EndContainer(); }
void JSONValueMaker::EndArray() { EndContainer(); }

void JSONValueMaker::EndContainer() { Place(PopValue()); }

void JSONValueMaker::BeginName() { BeginText(); }
void JSONValueMaker::BeginString() { BeginText(); }

void JSONValueMaker::BeginText() {
  currentTextReceiver_ = &textReceiver_;
  currentTextReceiver_->Begin(0);
}

void JSONValueMaker::Text(UTextRange<UTF8> piece) {
  if (currentTextReceiver_ == nullptr) throw NoJSONValue();
  currentTextReceiver_->Receive(piece.begin(), piece.end());
}

void JSONValueMaker::EndText() {
  if (currentTextReceiver_ == nullptr) throw NoJSONValue();
  currentTextReceiver_->End();
}

void JSONValueMaker::EndName() {
  EndText();
  pendingNames_.emplace_back(text_.Text());
}

void JSONValueMaker::EndString() {
  EndText();
  Place(SharingPtr<JSONValue>(new JSONString(text_)));
}

void JSONValueMaker::Integer(std::int64_t value) {
  Place(SharingPtr<JSONValue>(new JSONInteger(value)));
}

void JSONValueMaker::UnsignedInteger(std::uint64_t value) {
  Place(SharingPtr<JSONValue>(new JSONUnsignedInteger(value)));
}

void JSONValueMaker::Float(double value) { Place(SharingPtr<JSONValue>(new JSONFloat(value))); }

void JSONValueMaker::Bool(bool value) { Place(SharingPtr<JSONValue>(new JSONBool(value))); }

void JSONValueMaker::Null() { Place(SharingPtr<JSONValue>(new JSONNull)); }

SharingPtr<JSONValue> JSONValueMaker::PopValue() {
  if (valueStack_.empty()) throw NoJSONValue();
  SharingPtr<JSONValue> value(valueStack_.back());
  valueStack_.pop_back();
  return value;
}

void JSONValueMaker::Place(const SharingPtr<JSONValue>& value) {
  if (valueStack_.empty()) {
    valueStack_.push_back(value);
    return;
  }
  JSONValue& innermost = *valueStack_.back();
  if (innermost.IsObject()) {
    if (pendingNames_.empty()) throw NoJSONValue();
    innermost.AddPair(std::move(pendingNames_.back()), value);
    pendingNames_.pop_back();
  } else {
    innermost.AddValue(value);
  }
}

SharingPtr<JSONValue> JSONValueMaker::Value() const {
  if (valueStack_.empty()) throw NoJSONValue();
  return valueStack_.back();
}
