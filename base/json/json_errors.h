// The exceptions of code that reads JSON trees: a missing value, a value of
// the wrong kind, a missing member.
#pragma once

#include "base/strings/copied_ustring.h"
#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"

// A value was needed to build a tree and none was there.
class NoJSONValue : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NoJSONValue")
};

// A value is not of the kind the reader expects. Its text is its type name;
// Description gives the sentence for the user.
class JSONTypeMismatch : public DebuggableException {
 public:
  // Copies the expected type's name ("object", "string", ...).
  explicit JSONTypeMismatch(const UTextRange<UTF8>& expectedType);
  JSONTypeMismatch(const JSONTypeMismatch& other);
  JSONTypeMismatch& operator=(const JSONTypeMismatch&) = delete;
  ~JSONTypeMismatch() override;
  OXL_EXCEPTION_TYPE_NAME("JSONTypeMismatch")

  // "Invalid JSON: Invalid required value type, expected type: "object"", or
  // "Invalid JSON: Malformed JSON - JSONTypeMismatch" without a type.
  virtual CopiedUString<UTF8> Description() const;

  UTextRange<UTF8> ExpectedType() const noexcept { return expectedType_; }

 private:
  CopiedUString<UTF8> expectedType_;
};

// A member looked up by name has the wrong kind.
class JSONValueFieldTypeMismatch : public JSONTypeMismatch {
 public:
  JSONValueFieldTypeMismatch(const UTextRange<UTF8>& expectedType,
                             const UTextRange<UTF8>& memberName);
  JSONValueFieldTypeMismatch(const JSONValueFieldTypeMismatch& other);
  ~JSONValueFieldTypeMismatch() override;
  OXL_EXCEPTION_TYPE_NAME("JSONValueFieldTypeMismatch")

  // As the base, with " for "<member> key." after the type; without a type
  // the base's malformed text.
  CopiedUString<UTF8> Description() const override;

  UTextRange<UTF8> MemberName() const noexcept { return memberName_; }

 private:
  CopiedUString<UTF8> memberName_;
};

// An array element has the wrong kind; described as the base.
class JSONArrayElementTypeMismatch : public JSONTypeMismatch {
 public:
  explicit JSONArrayElementTypeMismatch(const UTextRange<UTF8>& expectedType)
      : JSONTypeMismatch(expectedType) {}
  JSONArrayElementTypeMismatch(const JSONArrayElementTypeMismatch& other) = default;
  OXL_EXCEPTION_TYPE_NAME("JSONArrayElementTypeMismatch")
};

// An object lacks a member that the reader requires.
class NoSuchJSONValue : public DebuggableException {
 public:
  // Copies the member's name.
  explicit NoSuchJSONValue(const UTextRange<UTF8>& memberName);
  NoSuchJSONValue(const NoSuchJSONValue& other);
  NoSuchJSONValue& operator=(const NoSuchJSONValue&) = delete;
  ~NoSuchJSONValue() override;
  OXL_EXCEPTION_TYPE_NAME("NoSuchJSONValue")

  UTextRange<UTF8> MemberName() const noexcept { return memberName_; }

 private:
  CopiedUString<UTF8> memberName_;
};
