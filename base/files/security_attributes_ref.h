// SecurityAttributesRef: the security a directory is created with.
//
// It refers to a SECURITY_ATTRIBUTES record that it does not own; null, the
// state of a default-constructed reference, stands for the system's default
// security. A directory the user asks for (the folder of an output file) is
// created with the default, which here is the usual permissions under the
// umask. The program's own directories (its data directory, the trust
// directories) are created with OwnerOnly(): on this platform mode 0700, so
// that only the user can list or enter them.
#pragma once

#include "win32/kernel_object.h"

class SecurityAttributesRef {
 public:
  // The system's default security.
  SecurityAttributesRef() noexcept = default;
  // The given record (null: the default).
  explicit SecurityAttributesRef(win32::SECURITY_ATTRIBUTES* attributes) noexcept
      : attributes_(attributes) {}

  // Access for the user alone, for the program's own directories.
  static SecurityAttributesRef OwnerOnly() noexcept {
    SecurityAttributesRef security;
    security.ownerOnly_ = true;
    return security;
  }

  win32::SECURITY_ATTRIBUTES* Get() const noexcept { return attributes_; }
  bool IsOwnerOnly() const noexcept { return ownerOnly_; }

 private:
  win32::SECURITY_ATTRIBUTES* attributes_ = nullptr;
  bool ownerOnly_ = false;
};
