// ICU's common library, loaded when the program first needs it: most runs
// convert no text through ICU, and loading it with the program would cost
// every run its start-up; and ICUResult, an ICU status as an exception that
// doubles as a result value, which names its code through the library.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uclean.h>
#include <unicode/utypes.h>

#include <cstdint>
#include <string>

#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"

// The ICU functions the program calls, each under its own name.
#define OXL_ICU_FUNCTIONS(X)                                                                  \
  X(u_init) X(u_cleanup) X(u_errorName) X(ucnv_open) X(ucnv_close) X(ucnv_getName)          \
  X(ucnv_getStandardName) X(ucnv_getDefaultName) X(ucnv_compareNames) X(ucnv_getMaxCharSize) \
  X(ucnv_setSubstString) X(ucnv_setFromUCallBack) X(ucnv_setToUCallBack)                     \
  X(ucnv_getInvalidChars) X(ucnv_getInvalidUChars) X(ucnv_toUChars) X(ucnv_fromUChars)       \
  X(ucnv_toAlgorithmic) X(ucnv_fromAlgorithmic) X(UCNV_FROM_U_CALLBACK_STOP)                  \
  X(UCNV_FROM_U_CALLBACK_SUBSTITUTE) X(UCNV_FROM_U_CALLBACK_ESCAPE)                          \
  X(UCNV_TO_U_CALLBACK_STOP) X(UCNV_TO_U_CALLBACK_SUBSTITUTE) X(UCNV_TO_U_CALLBACK_ESCAPE)

struct ICULibrary {
#define OXL_ICU_MEMBER(name) decltype(&::name) name;
  OXL_ICU_FUNCTIONS(OXL_ICU_MEMBER)
#undef OXL_ICU_MEMBER
};

// The library's functions. The first call loads the library and runs its
// u_init (a failed u_init is followed by u_cleanup, as InitializeICU does,
// and shows in every later conversion); a library that cannot be loaded, or
// lacks a function, throws ICUResult U_MISSING_RESOURCE_ERROR under the
// function name "LoadLibrary", on this call and every later one.
const ICULibrary& ICU();

// An ICU status code and the name of the ICU function (or the operation)
// that produced it. It is thrown where an operation must not go on and
// returned where the caller decides (it then tests Succeeded). Its text
// (what, Message) is its Description, built the first time it is asked for
// and kept: every later call returns the same pointer, valid until the object
// is assigned to or destroyed.
class ICUResult : public DebuggableException {
 public:
  // code: an ICU status (<= 0 success or warning, > 0 failure); function: the
  // name of the function that gave it, or empty (a null pointer: empty).
  ICUResult(std::int32_t code, std::string function);
  ICUResult(std::int32_t code, const char* function);
  ICUResult(const ICUResult& other);
  ICUResult& operator=(const ICUResult& other);
  ~ICUResult() override;

  // The Description, or the type name when building it fails.
  const char* what() const noexcept override;
  // The text of what as a range; empty when that is empty.
  UTextRange<UTF8> Message() const override;

  // Code() <= 0.
  virtual bool Succeeded() const noexcept;
  // The ICU status (WindowsCharacterSetResult: the Windows error).
  virtual std::int64_t Code() const noexcept;
  // ICU's name of Code(), "[BOGUS UErrorCode]" for a code ICU does not list.
  virtual std::string ErrorName() const;
  // "UErrorCode=<code> [<error name>]", then " in <function>" when there is a
  // function name. A warning code is written with its minus sign.
  virtual std::string Description() const;

  // The ICU status as stored (0 for a WindowsCharacterSetResult).
  std::int32_t ICUCode() const noexcept { return code_; }
  // The name of the function that gave the code; may be empty.
  const std::string& Function() const noexcept { return function_; }
  OXL_EXCEPTION_TYPE_NAME("ICUResult")

 private:
  std::int32_t code_;
  std::string function_;
  // The text handed out by what; built once (see the file comment).
  mutable std::string text_;
  mutable bool textBuilt_ = false;
};
