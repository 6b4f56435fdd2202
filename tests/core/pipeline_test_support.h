// Small pipeline fixtures shared by the pipeline tests: byte views of text, a
// receiver that records its events, and a reader that hands out bounded
// chunks of a text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_reader.h"
#include "core/data_receiver.h"

inline const std::uint8_t* BytesOf(std::string_view text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}
inline const std::uint8_t* EndOf(std::string_view text) { return BytesOf(text) + text.size(); }

// Records "Begin", "Receive <n>" and "End", and collects the bytes.
class RecordingReceiver : public DataReceiver {
 public:
  void Begin() override { events.push_back("Begin"); }
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override {
    events.push_back("Receive " + std::to_string(end - begin));
    bytes.append(reinterpret_cast<const char*>(begin), end - begin);
  }
  void End() override { events.push_back("End"); }

  std::vector<std::string> events;
  std::string bytes;
};

// Reads a text, at most `maxChunk` bytes per Read (and never more than fit).
class ChunkedReader : public DataReader {
 public:
  ChunkedReader(std::string data, std::size_t maxChunk)
      : data_(std::move(data)), maxChunk_(maxChunk) {}

  void Rewind() override { offset_ = 0; }
  bool AtEnd() override { return offset_ == data_.size(); }
  void Read(ByteCursor& out) override {
    std::size_t count = std::min({maxChunk_, out.Room(), data_.size() - offset_});
    std::memcpy(out.position, data_.data() + offset_, count);
    out.position += count;
    offset_ += count;
  }

  std::size_t Offset() const { return offset_; }

 private:
  std::string data_;
  std::size_t maxChunk_;
  std::size_t offset_ = 0;
};
