// MastheadHeaderReceiver: the consumer of the header fields of a masthead
// entity.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/pipeline/data_receiver.h"

class MastheadHeaderReceiver {
 public:
  virtual ~MastheadHeaderReceiver() = default;

  // A masthead entity starts.
  virtual void Begin() = 0;
  // A header field starts at `fieldStart`; `name` is lower-case. The answer
  // takes the value.
  virtual DataReceiver& HeaderField(std::uint64_t fieldStart, std::string_view name) = 0;
};
