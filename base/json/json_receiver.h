// JSONReceiver: the events by which a JSON reader reports what it recognises.
//
// Order, which a consumer may rely on: BeginDocument first; EndDocument last
// and only after one complete value; every BeginObject/BeginArray matched by
// its EndObject/EndArray; inside an object each member is BeginName, any
// number of Text, EndName, then the member's value; a string value is
// BeginString, any number of Text, EndString.
#pragma once

#include <cstdint>

#include "base/strings/utext_range.h"

class JSONReceiver {
 public:
  virtual ~JSONReceiver() = default;

  virtual void BeginDocument() = 0;
  virtual void EndDocument() = 0;
  virtual void BeginObject() = 0;
  virtual void EndObject() = 0;
  virtual void BeginArray() = 0;
  virtual void EndArray() = 0;
  virtual void BeginName() = 0;
  virtual void EndName() = 0;
  virtual void BeginString() = 0;
  virtual void EndString() = 0;
  // The next piece of the current name or string, escapes resolved; valid
  // only during the call.
  virtual void Text(UTextRange<UTF8> piece) = 0;
  virtual void Integer(std::int64_t value) = 0;
  virtual void UnsignedInteger(std::uint64_t value) = 0;
  virtual void Float(double value) = 0;
  virtual void Bool(bool value) = 0;
  virtual void Null() = 0;
};
