/*
 * Looks up a named member, converts it and stores the result in the caller's target. ReadMember
 * holds the lookup, the rule for a missing member and the renaming of kind errors; the readers of
 * named members pass it their conversion.
 */
#include "server/required_json_members.h"

#include "base/json/json_access.h"
#include "base/json/json_errors.h"

namespace {

// Finds the member and runs the conversion on it, re-raising kind errors so
// that they name the member.
template <class Convert>
void ReadMember(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name, bool required,
                Convert convert) {
  // The lookup stays outside the try block, so a value that is no object is not blamed on the
  // member.
  const SharingPtr<JSONValue>* member = AsJSONObject(value).Find(name);
  if (member == nullptr) {
    if (required) throw NoSuchJSONValue(name);
    return;
  }
  try {
    convert(*member);
  } catch (const JSONValueFieldTypeMismatch&) {
    // An error that already names a member keeps that name.
    throw;
  } catch (const JSONTypeMismatch& mismatch) {
    throw JSONValueFieldTypeMismatch(mismatch.ExpectedType(), name);
  }
}

}  // namespace

void GetRequiredJSONString(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                           CopiedUString<UTF8>& target, bool required) {
  ReadMember(value, name, required,
             [&](const SharingPtr<JSONValue>& member) { GetJSONStringValue(member, target); });
}

void GetRequiredJSONText(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                         AutoUString<UTF8>& target, bool required) {
  ReadMember(value, name, required,
             [&](const SharingPtr<JSONValue>& member) { GetJSONString(member, target); });
}

void GetRequiredJSONStringArray(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                                std::vector<CopiedUString<UTF8>>& target, bool required) {
  ReadMember(value, name, required,
             [&](const SharingPtr<JSONValue>& member) { ReadJSONStringArray(member, target); });
}

void GetRequiredJSONSessionToken(const SharingPtr<JSONValue>& value, const UTextRange<UTF8>& name,
                                 SessionTokenPtr& target, bool required,
                                 SessionTokenUnprotect unprotect) {
  ReadMember(value, name, required, [&](const SharingPtr<JSONValue>& member) {
    // Null clears the token held before, whereas a missing optional member leaves it.
    if (member && member->IsNull()) {
      target.reset();
      return;
    }
    CopiedUString<UTF8> stored;
    GetJSONStringValue(member, stored);
    // Assigned last: when unprotect or the token's constructor throws, target still holds the old
    // token.
    target = std::make_unique<SessionToken>(unprotect(stored).Text());
  });
}

void ReadJSONStringArray(const SharingPtr<JSONValue>& value, std::vector<CopiedUString<UTF8>>& target) {
  // This check must come first, since the static_cast below does not test the kind.
  if (!value || !value->IsArray()) throw JSONArrayElementTypeMismatch(UTextRange<UTF8>("array"));
  for (const SharingPtr<JSONValue>& element : static_cast<const JSONArray&>(*value)) {
    CopiedUString<UTF8> text;
    try {
      GetJSONStringValue(element, text);
    } catch (const JSONTypeMismatch&) {
      throw JSONArrayElementTypeMismatch(UTextRange<UTF8>("string"));
    }
    // Elements are appended as they are read: ["a", 5] adds "a" to target and then throws.
    target.push_back(std::move(text));
  }
}
