/*
 * Computes the table in a constant expression, which constinit enforces.
 */
#include "base/numerals/crc32_table.h"

namespace {

constexpr std::uint32_t kPolynomial = 0x04C11DB7;

constexpr std::array<std::uint32_t, 256> MakeTable() noexcept {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i << 24;
    // The bit about to be shifted out selects the XOR: entry 0 stays 0, entry 1 becomes
    // 0x04C11DB7.
    for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) != 0 ? (c << 1) ^ kPolynomial : c << 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

constinit const std::array<std::uint32_t, 256> CRC32Table = MakeTable();

const std::uint32_t* BuildCRC32Table() noexcept { return CRC32Table.data(); }
