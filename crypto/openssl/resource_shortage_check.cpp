/*
 * Empties OpenSSL's error queue and turns the first shortage found there into an exception.
 */
#include "crypto/openssl/resource_shortage_check.h"

#include <openssl/err.h>

#include "base/errors/resource_shortage.h"
#include "win32/errno_map.h"
#include "win32/error_codes.h"

namespace OpenSSL {

win32::DWORD ShortageCodeOf(unsigned long error) noexcept {
  if (ERR_SYSTEM_ERROR(error)) {
    // For a system error the reason field holds the errno value.
    const win32::DWORD code = win32::ErrorFromErrno(static_cast<int>(ERR_GET_REASON(error)));
    return IsResourceShortageCode(code) ? code : 0;
  }
  return ERR_GET_REASON(error) == ERR_R_MALLOC_FAILURE ? win32::ERROR_NOT_ENOUGH_MEMORY : 0;
}

void ThrowIfQueueShowsShortage(const UTextRange<UTF8>& what) {
  win32::DWORD shortage = 0;
  // ERR_get_error removes the oldest entry; looping on after a match leaves nothing queued.
  while (const unsigned long error = ERR_get_error()) {
    if (shortage == 0) shortage = ShortageCodeOf(error);
  }
  if (shortage != 0) throw ResourceShortage(what, shortage);
}

}  // namespace OpenSSL
