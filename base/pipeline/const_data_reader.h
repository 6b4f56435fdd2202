// ConstDataReader: a DataReader over bytes in memory that it does not own;
// the bytes must outlive the reader.
#pragma once

#include <cstdint>

#include "base/pipeline/data_reader.h"
#include "base/strings/byte_cursor.h"
#include "base/strings/utext_range.h"

class ConstDataReader : public DataReader {
 public:
  ConstDataReader(const std::uint8_t* begin, const std::uint8_t* end) noexcept
      : position_(begin), end_(end), start_(begin) {}
  explicit ConstDataReader(const UTextRange<UTF8>& bytes) noexcept
      : ConstDataReader(reinterpret_cast<const std::uint8_t*>(bytes.begin()),
                        reinterpret_cast<const std::uint8_t*>(bytes.end())) {}

  void Rewind() override;
  bool AtEnd() override;
  // Copies the whole range and advances, or throws NoMoreData and reads
  // nothing when fewer bytes remain.
  DataReader& ReadFully(std::uint8_t* begin, std::uint8_t* end) override;
  // Copies as many of the remaining bytes as fit.
  void Read(ByteCursor& out) override;

 private:
  std::uint64_t Remaining() const noexcept;

  const std::uint8_t* position_;
  const std::uint8_t* end_;
  const std::uint8_t* start_;
};
