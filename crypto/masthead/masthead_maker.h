// MastheadMaker: reads the masthead entity, the signed content of a
// masthead: its header fields (except Content-Type) go to a
// MastheadHeaderReceiver, and the parts of its multipart/related body, whose
// type parameter must name the masthead type, to the part receiver. A
// further multipart/signed layer is unwrapped: its first part is read as the
// masthead entity in the same way and its signatures are dropped unchecked.
// The headers of an inner entity replace those of an outer one. Any other
// media type throws NotAMasthead.
#pragma once

#include <cstdint>

#include "base/pipeline/line_receiver.h"
#include "crypto/masthead/masthead_header_receiver.h"
#include "crypto/masthead/nested_entity_stacks.h"
#include "crypto/mime/content_type_receiver.h"
#include "crypto/mime/message_receiver.h"
#include "crypto/mime/structured_field_maker.h"

// The type parameter of a masthead's multipart/related entity, compared
// without regard to ASCII case.
inline constexpr char kMastheadMediaType[] = "Application/x-Quandle-Site-Masthead";

class MastheadMaker : public MessageReceiver {
 public:
  MastheadMaker() noexcept = default;
  MastheadMaker(const MastheadMaker&) = delete;
  MastheadMaker& operator=(const MastheadMaker&) = delete;

  // Forgets an earlier read (objects left on the stacks are destroyed),
  // stores the receivers and begins the header receiver.
  MastheadMaker& Bind(MastheadHeaderReceiver* headers, LineReceiver* parts);

  // Content-Type back to text/plain; the header receiver begins again.
  void Begin(std::uint64_t offset) override;
  DataReceiver& HeaderField(std::uint64_t fieldStart, const char* nameBegin,
                            const char* nameEnd) override;
  void EndOfField(std::uint64_t offset) override;
  LineReceiver& EndOfHeaders(std::uint64_t bodyStart) override;
  // Destroys what EndOfHeaders built for this entity.
  void End(std::uint64_t offset) override;

 private:
  MastheadHeaderReceiver* headers_ = nullptr;
  LineReceiver* parts_ = nullptr;
  ContentTypeReceiver contentType_;
  StructuredFieldMaker contentTypeTokens_;
  NestedEntityStacks nested_;
  int mediaCode_ = 0;
};
