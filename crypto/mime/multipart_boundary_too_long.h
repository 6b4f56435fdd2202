// MultipartBoundaryTooLong: a multipart body's boundary is longer than the
// delimiter pattern holds (MultipartBoundaryMaker::kMaxBoundary bytes). The
// body is refused rather than split at a shortened boundary, where an
// ordinary delimiter line could pass for the closing one.
#pragma once

#include "crypto/mime/invalid_mime_data.h"

class MultipartBoundaryTooLong : public InvalidMIMEData {
 public:
  OXL_EXCEPTION_TYPE_NAME("MultipartBoundaryTooLong")
};
