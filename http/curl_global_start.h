// The start of libcurl, gated on the program's crypto set-up: libcurl never
// sets OpenSSL up by itself, and no transfer handle can be made before the
// program has done so.
#pragma once

// Stands where libcurl's OpenSSL back end would initialise OpenSSL: 1 when
// the program's crypto set-up has completed, else 0. Sets nothing up itself.
int CurlOpenSSLBackendInit();

namespace curl {

// Runs libcurl's global initialisation once per process, and only after
// CurlOpenSSLBackendInit answers 1 (OpenSSL is then already set up, so
// libcurl's own OpenSSL start changes nothing). False while the gate is
// closed or the initialisation failed; a later call tries again.
bool StartLibcurl();

}  // namespace curl
