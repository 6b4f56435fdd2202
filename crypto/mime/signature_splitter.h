// SignatureSplitter: the part receiver of a multipart/signed body (RFC 1847
// section 2.1). The first part, the signed content, goes to the content
// receiver as it is and to the digest receiver in canonical form: its text,
// with every line end written as CR LF whatever the terminator was. The
// line break before the next delimiter belongs to the delimiter, so it is
// not part of the digest input. Every later part goes to the signature
// receiver.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_receiver.h"

class SignatureSplitter : public LineReceiver {
 public:
  SignatureSplitter() noexcept = default;

  // Sets the receivers; the next part is the first.
  SignatureSplitter& Bind(LineReceiver* content, DataReceiver* digests,
                          LineReceiver* signatures) noexcept;

  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  void End(std::uint64_t total) override;

  // Where the first part starts and ends, once it has ended.
  std::uint64_t ContentStart() const noexcept { return contentStart_; }
  std::uint64_t ContentEnd() const noexcept { return contentEnd_; }

 private:
  LineReceiver* content_ = nullptr;
  DataReceiver* digests_ = nullptr;
  LineReceiver* signatures_ = nullptr;
  std::uint64_t contentStart_ = 0;
  std::uint64_t contentEnd_ = 0;
  bool inContent_ = false;
};
