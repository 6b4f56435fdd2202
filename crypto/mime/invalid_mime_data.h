// InvalidMIMEData: a MIME text broke a rule that its reader cannot work
// around (a control byte in a structured field value, a Content-Type whose
// tokens follow the wrong delimiter). It leaves the whole read unchanged.
#pragma once

#include "base/strings/debuggable_exception.h"

class InvalidMIMEData : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("InvalidMIMEData")
};
