// LineReceiver: line events made from a byte stream.
//
// Offsets count bytes of the whole stream, from the offset given to Begin.
#pragma once

#include <cstdint>

class LineReceiver {
 public:
  virtual ~LineReceiver() = default;

  // The stream starts at this byte offset.
  virtual void Begin(std::uint64_t offset) = 0;
  // A piece of the current line's text, without any terminator; one line may
  // come in several pieces.
  virtual void Receive(const char* begin, const char* end) = 0;
  // The current line ends; [from, to) is the byte span of its terminator.
  virtual void EndLine(std::uint64_t from, std::uint64_t to) = 0;
  // The stream is complete after `total` bytes.
  virtual void End(std::uint64_t total) = 0;
};
