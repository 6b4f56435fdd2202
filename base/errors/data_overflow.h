// DataOverflow: a stage had to write a byte into an output range without
// room (codecs, the JSON parser, date formatting and other fixed writers).
#pragma once

#include "base/strings/debuggable_exception.h"

class DataOverflow : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("DataOverflow")
};
