// Start-up of ICU.
#pragma once

#include "base/errors/charset_conversion_result.h"

// Runs ICU's u_init and returns its outcome under the function name "u_init";
// when it fails, ICU is cleaned up again (u_cleanup). A failed start needs no
// report of its own: every later conversion reports its own failure. The
// library is loaded first when it is not yet (icu_library.h, which runs
// u_init itself); a library that cannot be loaded gives its ICUResult.
ICUResult InitializeICU();
