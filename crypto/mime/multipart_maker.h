// MultipartMaker: splits a multipart body into parts for a
// MultipartReceiver: Begin at the body start; for each part Part with its
// start (the answer gets Begin, the part's lines and End) and EndPart with
// its end; End with the total. The preamble and the epilogue are dropped. A
// part still open when the data ends ends there.
//
// The lines are fed to the embedded MultipartBoundaryMaker, which Attach
// returns.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/pipeline/line_receiver.h"
#include "crypto/mime/multipart_boundary_maker.h"
#include "crypto/mime/multipart_boundary_receiver.h"
#include "crypto/mime/multipart_receiver.h"

class MultipartMaker : private MultipartBoundaryReceiver {
 public:
  MultipartMaker() noexcept = default;
  MultipartMaker(const MultipartMaker&) = delete;
  MultipartMaker& operator=(const MultipartMaker&) = delete;

  // Sets the receiver and the boundary; answers the line receiver to feed.
  LineReceiver& Attach(std::string_view boundary, MultipartReceiver* target) noexcept;

 private:
  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  void Boundary(std::uint64_t partEnd, std::uint64_t nextStart) override;
  void CloseBoundary(std::uint64_t partEnd, std::uint64_t lineEnd) override;
  void End(std::uint64_t total) override;

  void EndOpenPart(std::uint64_t end);

  MultipartReceiver* target_ = nullptr;
  MultipartBoundaryMaker boundaries_;
  LineReceiver* part_ = nullptr;  // the open part's receiver, else the ignore receiver
  bool partOpen_ = false;
};
