// The ASCII case filters: DataFilters that lower or raise the US-ASCII
// letters. They hold no state, so one process-wide instance of each serves
// any number of streams at once.
#pragma once

#include "base/pipeline/data_filter.h"
#include "base/strings/byte_cursor.h"

namespace Ascii {

// Copies bytes with A-Z lowered while the input has a byte and the output has
// room; unread input stays in the input cursor.
class CaseLoweringFilter : public DataFilter {
 public:
  void Filter(ConstByteCursor& in, ByteCursor& out) override;

  static CaseLoweringFilter& Instance();
};

// Copies bytes with a-z raised, by the same rule.
class CaseRaisingFilter : public DataFilter {
 public:
  void Filter(ConstByteCursor& in, ByteCursor& out) override;

  static CaseRaisingFilter& Instance();
};

}  // namespace Ascii
