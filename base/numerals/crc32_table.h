// The lookup table of the CRC-32 with polynomial 0x04C11DB7, most significant
// bit first (not reflected), as CRC-32/MPEG-2 and CRC-32/BZIP2 use it: entry i
// is the CRC register after shifting the byte i through it from the top.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<std::uint32_t, 256> CRC32Table;

// The table. It is complete before any code of the program runs (it is built
// when the program is compiled), so any start-up code may read it.
const std::uint32_t* BuildCRC32Table() noexcept;
