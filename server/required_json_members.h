// Readers of one named member of a JSON object, for the session cache and
// the server's error documents. Each takes (value, member name, target,
// required): the value must be an object (JSONTypeMismatch "object"); a
// missing member raises NoSuchJSONValue when required and leaves the target
// alone otherwise; a member of the wrong kind raises
// JSONValueFieldTypeMismatch naming the member.
#pragma once

#include <vector>

#include "base/strings/auto_ustring.h"
#include "base/strings/copied_ustring.h"
#include "base/json/json_value.h"
#include "base/sync/sharing_ptr.h"
#include "server/session_token.h"

void GetRequiredJSONString(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                           CopiedUString<UTF8>& target, bool required);
void GetRequiredJSONText(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                         AutoUString<UTF8>& target, bool required);
// Appends the strings of an array member in order.
void GetRequiredJSONStringArray(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                                std::vector<CopiedUString<UTF8>>& target, bool required);
// A null member leaves no token; a string is first passed through the
// unprotect step, then read as the token (ReadSessionToken's rules).
using SessionTokenUnprotect = CopiedUString<UTF8> (*)(const CopiedUString<UTF8>& stored);
void GetRequiredJSONSessionToken(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                                 SessionTokenPtr& target, bool required,
                                 SessionTokenUnprotect unprotect);

// Appends the strings of an array value; JSONArrayElementTypeMismatch
// "array" for another kind, "string" for an element of another kind.
void ReadJSONStringArray(const SharingPtr<JSONValue>& value, std::vector<CopiedUString<UTF8>>& target);
