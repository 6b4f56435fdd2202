// NotAMasthead: the signed content of a message is neither a
// multipart/related entity of the masthead type nor a further
// multipart/signed layer.
#pragma once

#include "base/strings/debuggable_exception.h"

class NotAMasthead : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("NotAMasthead")
};
