// UnacceptableMastheadType: no masthead kind that the caller accepts
// authorizes the signer's chain.
#pragma once

#include "base/strings/debuggable_exception.h"

class UnacceptableMastheadType : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("UnacceptableMastheadType")
};
