/*
 * Narrows a JSON value to an object or a string by its runtime type, and copies string text out
 * through that same check.
 */
#include "base/json/json_access.h"

#include "base/json/json_errors.h"

JSONObject& AsJSONObject(const SharingPtr<JSONValue>& value) {
  auto* object = dynamic_cast<JSONObject*>(value.Get());
  // dynamic_cast turns null into null, so this one test covers both failures.
  if (object == nullptr) throw JSONTypeMismatch(JSONObject::TypeName());
  return *object;
}

JSONString& AsJSONString(JSONValue* value) {
  auto* string = dynamic_cast<JSONString*>(value);
  if (string == nullptr) throw JSONTypeMismatch(JSONString::TypeName());
  return *string;
}

void GetJSONStringValue(const SharingPtr<JSONValue>& value, CopiedUString<UTF8>& out) {
  out.Assign(AsJSONString(value.Get()).Text());
}

void GetJSONString(const SharingPtr<JSONValue>& value, AutoUString<UTF8>& out) {
  out.Assign(AsJSONString(value.Get()).Text());
}
