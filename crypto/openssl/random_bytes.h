// Random bytes from OpenSSL's default generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OpenSSL {

// count bytes (none allocated for 0). Throws RAND_bytesFailed.
std::vector<std::uint8_t> RandomBytes(std::size_t count);

}  // namespace OpenSSL
