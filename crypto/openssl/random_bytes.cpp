/*
 * Fills a buffer piece by piece; a failed piece discards it all.
 */
#include "crypto/openssl/random_bytes.h"

#include <climits>

#include <openssl/rand.h>

#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t done = 0; done < count;) {
    // RAND_bytes takes an int length: INT_MAX + 5 bytes need two calls, the second for 5.
    const std::size_t chunk = count - done > INT_MAX ? INT_MAX : count - done;
    if (RAND_bytes(bytes.data() + done, static_cast<int>(chunk)) != 1) throw RAND_bytesFailed();
    done += chunk;
  }
  return bytes;
}

}  // namespace OpenSSL
