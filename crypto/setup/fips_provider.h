// Loading OpenSSL's FIPS provider from the FIPS modules directory.
#pragma once

#include <openssl/types.h>

#include "base/files/file_location.h"

// Points OpenSSL's provider search path at the modules directory
// (FIPSModulesDirectory of the program directory's text), loads
// "fipsmodule.cnf" there into the default library context (else the
// program directory's own, with the program directory as search path) and
// loads the "fips" provider. A configuration or module beside the program
// is given to OpenSSL only when nobody but root or the user may have put it
// there (base/files/program_place.h): one not there in a place at fault
// counts as absent, one there ends the set-up with UnsafeFileError. Throws InvalidFileAttrs, VOQ_FIPS_mode_set_Failed
// (a search path cannot be set), Load_Fips_Configuration_Failed (neither
// configuration loads) and OSSL_PROVIDER_load_Failed.
OSSL_PROVIDER* LoadFipsProvider(const FileLocation* programDirectory);
