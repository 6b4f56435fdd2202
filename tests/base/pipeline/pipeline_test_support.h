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

#include <gtest/gtest.h>

#include "base/pipeline/data_filter.h"
#include "base/pipeline/data_reader.h"
#include "base/pipeline/data_receiver.h"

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

// Runs the whole input through a fresh filter with output buffers of `room`
// bytes: Filter until the input is used up, then Finish (with room enough for
// any filter's tail) until the filter is idle. It checks that a filter stops
// cleanly when its output is full and goes on where it stopped.
inline std::string FilterInPieces(DataFilter& filter, std::string_view input, std::size_t room) {
  std::string result;
  ConstByteCursor in{BytesOf(input), EndOf(input)};
  std::uint8_t buffer[8];
  while (!in.IsExhausted()) {
    ByteCursor out{buffer, buffer + room};
    const std::uint8_t* before = in.position;
    filter.Filter(in, out);
    if (in.position == before && out.position == buffer) {
      ADD_FAILURE() << "the filter made no progress with " << room << " bytes of room";
      break;
    }
    result.append(reinterpret_cast<const char*>(buffer), out.position - buffer);
  }
  for (int rounds = 0; !filter.IsIdle(); ++rounds) {
    if (rounds == 4) {
      ADD_FAILURE() << "Finish leaves the filter busy";
      break;
    }
    ByteCursor out{buffer, buffer + sizeof buffer};
    filter.Finish(out);
    result.append(reinterpret_cast<const char*>(buffer), out.position - buffer);
  }
  return result;
}
