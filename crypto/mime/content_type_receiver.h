// ContentTypeReceiver: reads a Content-Type value (RFC 2045 section 5), as
// tokenised by a StructuredFieldMaker, into a media code and the parameters
// that the readers of this library use: boundary, type, charset (lower-cased),
// protocol, and micalg as a set of digest identifiers.
//
// Type, subtype and parameter names are case-insensitive; parameter values
// keep their case (except charset) and arrive without quotes. Values are cut
// at their buffer sizes, never an error (the boundary's buffer holds one byte
// more than the multipart stages take, so they see that it was cut); unknown
// parameters are ignored.
// Tokens after a delimiter other than SP, slash, semicolon or equals sign
// throw InvalidMIMEData.
#pragma once

#include <string_view>

#include "base/pipeline/buffer_filler.h"
#include "base/strings/byte_set.h"
#include "base/pipeline/data_receiver.h"
#include "base/pipeline/structured_field_receiver.h"
#include "crypto/x509/hash_algorithm_names.h"
#include "crypto/verify/hash_algorithm_receiver.h"
#include "crypto/mime/fixed_value_buffer.h"
#include "crypto/mime/multipart_boundary_maker.h"

class ContentTypeReceiver : public StructuredFieldReceiver {
 public:
  ContentTypeReceiver() noexcept;
  ContentTypeReceiver(const ContentTypeReceiver&) = delete;
  ContentTypeReceiver& operator=(const ContentTypeReceiver&) = delete;

  // Empties the token, the parameters and the micalg set; the media code
  // becomes `defaultCode` and the type its top-level part. Readers call it
  // with 0, text/plain, at the start of each entity.
  void Reset(int defaultCode);

  // A Content-Type value starts: Reset(0).
  void Begin() override;
  void Delimiter(char delimiter) override;
  DataReceiver& Atom() override;
  void End() override;

  // The receiver of the value of the parameter with this lower-case name.
  virtual DataReceiver& Parameter(std::string_view name);

  int MediaCode() const noexcept { return code_; }
  int Type() const noexcept { return type_; }
  std::string_view Boundary() const noexcept { return boundary_.Text(); }
  std::string_view TypeParameter() const noexcept { return typeParameter_.Text(); }
  std::string_view Charset() const noexcept { return charset_.Text(); }
  std::string_view Protocol() const noexcept { return protocol_.Text(); }
  // The digests that micalg names (unknown names are left out).
  const DigestNIDSet& Micalg() const noexcept { return micalg_; }

 private:
  // Acts on the token before the delimiter that ends it.
  void TakeToken();

  int type_ = 0;
  int code_ = 0;
  char lastDelimiter_ = ' ';
  FixedValueBuffer<80> token_;
  // One byte more than a multipart boundary may have, so that a longer one
  // shows as too long rather than as a shorter boundary.
  FixedValueBuffer<MultipartBoundaryMaker::kMaxBoundary + 1> boundary_;
  FixedValueBuffer<80> typeParameter_;
  FixedValueBuffer<40> charset_;
  FixedValueBuffer<80> protocol_;
  DigestNIDSet micalg_;
  BufferFiller filler_;
  HashAlgorithmReceiver micalgNames_;
};
