// GSSError: a failure of a GSS-API call, with the texts of its major and
// minor status codes.
#pragma once

#include <cstdint>

#include "base/errors/exception_pl.h"

class GSSError : public ExceptionPL {
 public:
  // The message is "{major text}: {minor text}" as GSS-API words them; the
  // minor code is read as one of the Kerberos mechanism's.
  GSSError(std::uint32_t major, std::uint32_t minor);
  OXL_EXCEPTION_TYPE_NAME("GSSError")

  std::uint32_t Major() const noexcept { return major_; }
  std::uint32_t Minor() const noexcept { return minor_; }

 private:
  std::uint32_t major_;
  std::uint32_t minor_;
};
