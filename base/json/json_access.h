// Typed access to JSON values, for callers that expect a certain kind: the
// wrong kind (or no value) throws JSONTypeMismatch naming the expected type.
#pragma once

#include "base/json/json_value.h"
#include "base/strings/auto_ustring.h"
#include "base/strings/copied_ustring.h"
#include "base/sync/sharing_ptr.h"

// The object, or JSONTypeMismatch("object") for any other kind or an empty
// pointer.
JSONObject& AsJSONObject(const SharingPtr<JSONValue>& value);

// The string, or JSONTypeMismatch("string") for any other kind or null.
JSONString& AsJSONString(JSONValue* value);

// out = the text of AsJSONString(value).
void GetJSONStringValue(const SharingPtr<JSONValue>& value, CopiedUString<UTF8>& out);
void GetJSONString(const SharingPtr<JSONValue>& value, AutoUString<UTF8>& out);
