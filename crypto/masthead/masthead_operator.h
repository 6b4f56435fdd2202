// MastheadOperator: one record of a masthead's Operator-List part.
#pragma once

#include <cstdint>
#include <vector>

#include "base/strings/copied_ustring.h"

struct MastheadOperator {
  std::int32_t seq = 0;  // positive in a kept record
  CopiedUString<UTF8> cn, type, dbname;
  bool actionsEnabled = false;
  bool valid = true;  // false when a duplicate made it invalid
  bool dbis = false;
};

using MastheadOperatorList = std::vector<MastheadOperator>;
