/*
 * Gives one returned ICUResult for both ways to fail: a thrown load failure and u_init's own error
 * code.
 */
#include "base/charsets/initialize_icu.h"

#include "base/errors/icu_library.h"

ICUResult InitializeICU() {
  try {
    const ICULibrary& icu = ICU();
    UErrorCode code = U_ZERO_ERROR;
    icu.u_init(&code);
    if (U_FAILURE(code)) icu.u_cleanup();
    return ICUResult(code, "u_init");
  } catch (const ICUResult& failure) {
    return failure;
  }
}
