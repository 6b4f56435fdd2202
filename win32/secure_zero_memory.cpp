/*
 * Leaves the wiping to OpenSSL's OPENSSL_cleanse; a null or empty block is skipped.
 */
#include "win32/secure_zero_memory.h"

#include <openssl/crypto.h>

namespace win32 {

void SecureZeroMemory(void* block, std::size_t size) noexcept {
  if (block != nullptr && size > 0) OPENSSL_cleanse(block, size);
}

}  // namespace win32
