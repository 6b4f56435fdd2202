// MultipartSplitter: a LineReceiver for a multipart body that hands every
// part, in turn, to one part receiver: Begin at the part's start, its lines,
// End at its end (the line break before the next delimiter belongs to the
// delimiter). Preamble and epilogue are dropped.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/pipeline/line_receiver.h"
#include "crypto/mime/multipart_maker.h"
#include "crypto/mime/multipart_receiver.h"

class MultipartSplitter : public LineReceiver {
 public:
  MultipartSplitter() noexcept = default;
  MultipartSplitter(LineReceiver* part, std::string_view boundary) noexcept {
    Attach(part, boundary);
  }
  MultipartSplitter(const MultipartSplitter&) = delete;
  MultipartSplitter& operator=(const MultipartSplitter&) = delete;

  MultipartSplitter& Attach(LineReceiver* part, std::string_view boundary) noexcept;

  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  void End(std::uint64_t total) override;

 private:
  // Answers the one part receiver for every part.
  class OnePartReceiver : public MultipartReceiver {
   public:
    void Begin(std::uint64_t) override {}
    LineReceiver& Part(std::uint64_t) override { return *part; }
    void EndPart(std::uint64_t) override {}
    void End(std::uint64_t) override {}

    LineReceiver* part = nullptr;
  };

  OnePartReceiver router_;
  MultipartMaker parts_;
  LineReceiver* lines_ = nullptr;  // the maker's line input
};
