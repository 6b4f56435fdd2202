// MastheadPartLocator: reads each part of a masthead's multipart/related
// body and records where the known ones lie, as byte ranges from the first
// byte of the part's body to the line break before the next delimiter:
//   a text/plain part (or one without Content-Type) with Content-ID
//   "Operator-List" -> the Operator-List range, with "Encryption-Certificate"
//   -> the Encryption-Certificate range, with any other or none -> the
//   unnamed-text range (the last such part wins); an image/x-bmp part -> the
//   image range; a multipart/signed part is unwrapped and its first part
//   located as if it stood in its place; other parts are ignored.
// Content-IDs are compared whole without regard to ASCII case (so without
// angle brackets) and cut at 256 bytes. Bodies are skipped, not kept.
// Masthead offsets are 32-bit: a part beyond them throws
// RequiredValueWouldOverflow.
#pragma once

#include <cstdint>

#include "base/pipeline/buffer_filler.h"
#include "crypto/masthead/masthead_part_ranges.h"
#include "crypto/masthead/nested_entity_stacks.h"
#include "crypto/mime/content_type_receiver.h"
#include "crypto/mime/fixed_value_buffer.h"
#include "crypto/mime/message_receiver.h"
#include "crypto/mime/structured_field_maker.h"

class MastheadPartLocator : public MessageReceiver {
 public:
  MastheadPartLocator() noexcept = default;
  MastheadPartLocator(const MastheadPartLocator&) = delete;
  MastheadPartLocator& operator=(const MastheadPartLocator&) = delete;

  // Sets every range of `ranges` to zero and records into them; objects
  // left from an earlier read are destroyed.
  MastheadPartLocator& Bind(MastheadPartRanges* ranges);

  // Content-Type back to text/plain, no Content-ID.
  void Begin(std::uint64_t offset) override;
  DataReceiver& HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                            const char* nameEnd) override;
  void EndOfField(std::uint64_t offset) override;
  LineReceiver& EndOfHeaders(std::uint64_t bodyStart) override;
  // Records the part's range by its media code and Content-ID.
  void End(std::uint64_t offset) override;

  static constexpr std::size_t kContentIDSize = 256;

 private:
  MastheadPartRanges* ranges_ = nullptr;
  ContentTypeReceiver contentType_;
  StructuredFieldMaker contentTypeTokens_;
  NestedEntityStacks nested_;
  int mediaCode_ = 0;
  std::uint64_t bodyStart_ = 0;
  FixedValueBuffer<kContentIDSize> contentID_;
  BufferFiller contentIDFiller_;
};
