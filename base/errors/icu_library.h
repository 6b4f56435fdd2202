// ICU's common library, loaded when the program first needs it: most runs
// convert no text through ICU, and loading it with the program would cost
// every run its start-up.
#pragma once

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uclean.h>
#include <unicode/utypes.h>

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
