// The failures of the {name} message formatter. None carries data; the text
// of each is its class name.
#pragma once

#include "base/strings/debuggable_exception.h"

// A "{" has no "}" after it.
class BadFormatStringError : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("BadFormatStringError")
};

// A variable name is empty, or a byte after the first of a name that does not
// begin with "_" is not 0-9, A-Z, "_" or a-z.
class ImproperFormatVariableName : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("ImproperFormatVariableName")
};

// A name beginning with "_" is not a built-in variable, or a variable of the
// expanded text was not bound.
class UndefinedFormatVariable : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("UndefinedFormatVariable")
};

// A variable of the key text finds no argument left to take.
class TooManyFormatArguments : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("TooManyFormatArguments")
};

// Arguments are left over after the whole key text was scanned.
class TooFewFormatArguments : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("TooFewFormatArguments")
};

// An override table was asked for a key it does not have.
class FormatOverrideNotFound : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("FormatOverrideNotFound")
};
