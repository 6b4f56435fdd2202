// The CRC-32 table: its defining entries, the published check values of the
// CRC-32 variants that shift most significant bit first (MPEG-2, BZIP2), and
// zlib's reflected CRC-32 (values from Python's binascii.crc32) computed
// through the same table by mirroring the bits.
#include "base/numerals/crc32_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::uint8_t Mirror8(std::uint8_t value) {
  std::uint8_t result = 0;
  for (int bit = 0; bit < 8; ++bit) result = static_cast<std::uint8_t>(result << 1 | (value >> bit & 1));
  return result;
}

std::uint32_t Mirror32(std::uint32_t value) {
  std::uint32_t result = 0;
  for (int bit = 0; bit < 32; ++bit) result = result << 1 | (value >> bit & 1);
  return result;
}

// The register after the bytes, shifted in from the top through the table.
std::uint32_t Shift(const std::vector<std::uint8_t>& bytes, std::uint32_t crc, bool mirrorBytes) {
  const std::uint32_t* table = BuildCRC32Table();
  for (std::uint8_t byte : bytes) {
    if (mirrorBytes) byte = Mirror8(byte);
    crc = crc << 8 ^ table[(crc >> 24 ^ byte) & 0xFF];
  }
  return crc;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

TEST(CRC32Table, DefiningEntries) {
  EXPECT_EQ(BuildCRC32Table(), CRC32Table.data());
  EXPECT_EQ(CRC32Table[0], 0x00000000u);
  EXPECT_EQ(CRC32Table[1], 0x04C11DB7u);
  EXPECT_EQ(CRC32Table[2], 0x09823B6Eu);
  EXPECT_EQ(CRC32Table[128], 0x690CE0EEu);
  EXPECT_EQ(CRC32Table[255], 0xB1F740B4u);
}

TEST(CRC32Table, PublishedCheckValues) {
  const std::vector<std::uint8_t> check = Bytes("123456789");
  EXPECT_EQ(Shift(check, 0xFFFFFFFF, false), 0x0376E6E7u);               // CRC-32/MPEG-2
  EXPECT_EQ(Shift(check, 0xFFFFFFFF, false) ^ 0xFFFFFFFF, 0xFC891918u);  // CRC-32/BZIP2
}

// zlib's CRC-32 is the bit mirror of CRC-32/BZIP2 over bit-mirrored bytes; the
// 1000-byte pattern reaches every entry of the table.
TEST(CRC32Table, GivesZlibCRC32ThroughMirroredBits) {
  std::vector<std::uint8_t> pattern;
  for (int i = 0; i < 1000; ++i) pattern.push_back(static_cast<std::uint8_t>((i * 7 + 3) % 256));
  struct Row {
    std::vector<std::uint8_t> bytes;
    std::uint32_t crc32;
  } rows[] = {
      {Bytes(""), 0x00000000},
      {Bytes("a"), 0xE8B7BE43},
      {Bytes("123456789"), 0xCBF43926},
      {Bytes("The quick brown fox jumps over the lazy dog"), 0x414FA339},
      {pattern, 0x17BC2A46},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Mirror32(Shift(row.bytes, 0xFFFFFFFF, true) ^ 0xFFFFFFFF), row.crc32) << row.bytes.size();
  }
}

}  // namespace
