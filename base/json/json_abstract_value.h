// JSONValue: the abstract base of the eight kinds of JSON value (see
// json_value.h), held through SharingPtr<JSONValue>.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/sync/sharing_ptr.h"

class JSONValueVisitor;

class JSONValue {
 public:
  JSONValue() = default;
  JSONValue(const JSONValue&) = delete;
  JSONValue& operator=(const JSONValue&) = delete;
  virtual ~JSONValue();

  // Calls the visitor's operation for this value's kind.
  virtual void Accept(JSONValueVisitor& visitor) const = 0;
  virtual bool IsNull() const;
  virtual bool IsObject() const;
  virtual bool IsArray() const;
  // Appends an element; only an array takes one, every other kind throws.
  virtual void AddValue(SharingPtr<JSONValue> value);
  // Adds or replaces a member; only an object takes one, every other kind
  // throws.
  virtual void AddPair(CopiedUString<UTF8> name, SharingPtr<JSONValue> value);
};
