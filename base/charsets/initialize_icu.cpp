#include "base/charsets/initialize_icu.h"

#include <unicode/uclean.h>

ICUResult InitializeICU() {
  UErrorCode code = U_ZERO_ERROR;
  u_init(&code);
  if (U_FAILURE(code)) u_cleanup();
  return ICUResult(code, "u_init");
}
