/*
 * Builds the messages of the type mismatch exceptions from names stored at construction, composing
 * the text only when Description is called. Both mismatch classes go through the same helpers, so
 * their wording agrees up to the quoted type; the field variant then adds the member name.
 */
#include "base/json/json_errors.h"

namespace {

constexpr char kPrefix[] = "Invalid JSON: ";

// Stands in when the stored type name is empty and there is no expected type to report.
CopiedUString<UTF8> MalformedDescription() {
  CopiedUString<UTF8> text(kPrefix);
  text.Append("Malformed JSON - JSONTypeMismatch");
  return text;
}

// The start shared by both descriptions, up to the quoted type name.
CopiedUString<UTF8> ExpectedTypeDescription(const UTextRange<UTF8>& type) {
  CopiedUString<UTF8> text(kPrefix);
  text.Append("Invalid required value type, expected type: \"");
  text.Append(type);
  text += '"';
  return text;
}

}  // namespace

JSONTypeMismatch::JSONTypeMismatch(const UTextRange<UTF8>& expectedType)
    : expectedType_(expectedType) {}

JSONTypeMismatch::JSONTypeMismatch(const JSONTypeMismatch& other)
    : DebuggableException(other), expectedType_(other.expectedType_) {}

JSONTypeMismatch::~JSONTypeMismatch() = default;

CopiedUString<UTF8> JSONTypeMismatch::Description() const {
  if (expectedType_.IsEmpty()) return MalformedDescription();
  return ExpectedTypeDescription(expectedType_);
}

JSONValueFieldTypeMismatch::JSONValueFieldTypeMismatch(const UTextRange<UTF8>& expectedType,
                                                       const UTextRange<UTF8>& memberName)
    : JSONTypeMismatch(expectedType), memberName_(memberName) {}

JSONValueFieldTypeMismatch::JSONValueFieldTypeMismatch(const JSONValueFieldTypeMismatch& other)
    : JSONTypeMismatch(other), memberName_(other.memberName_) {}

JSONValueFieldTypeMismatch::~JSONValueFieldTypeMismatch() = default;

CopiedUString<UTF8> JSONValueFieldTypeMismatch::Description() const {
  // With an empty type the member name is left out as well.
  if (ExpectedType().IsEmpty()) return MalformedDescription();
  // Type string and member id give: Invalid JSON: Invalid required value type, expected type:
  // "string" for "id" key.
  CopiedUString<UTF8> text = ExpectedTypeDescription(ExpectedType());
  text.Append(" for \"");
  text.Append(memberName_);
  text.Append("\" key.");
  return text;
}

NoSuchJSONValue::NoSuchJSONValue(const UTextRange<UTF8>& memberName) : memberName_(memberName) {}

NoSuchJSONValue::NoSuchJSONValue(const NoSuchJSONValue& other)
    : DebuggableException(other), memberName_(other.memberName_) {}

NoSuchJSONValue::~NoSuchJSONValue() = default;
