// SecurityHandles: the credentials and the security context of one Kerberos
// client, as the security package hands them out, and the first-step flag
// that is true while no context has been made yet. Moved, never copied:
// moving zeroes the source.
#pragma once

class SecurityPackage;

struct SecurityHandles {
  void* credentials = nullptr;
  void* context = nullptr;
  bool firstStep = true;

  SecurityHandles() = default;
  SecurityHandles(void* credentialsHandle, void* contextHandle, bool first) noexcept
      : credentials(credentialsHandle), context(contextHandle), firstStep(first) {}
  SecurityHandles(SecurityHandles&& other) noexcept { *this = static_cast<SecurityHandles&&>(other); }
  SecurityHandles& operator=(SecurityHandles&& other) noexcept {
    credentials = other.credentials;
    context = other.context;
    firstStep = other.firstStep;
    other.credentials = nullptr;
    other.context = nullptr;
    other.firstStep = true;
    return *this;
  }
  SecurityHandles(const SecurityHandles&) = delete;
  SecurityHandles& operator=(const SecurityHandles&) = delete;

  bool CredentialsHeld() const noexcept { return credentials != nullptr; }
  bool ContextHeld() const noexcept { return context != nullptr; }
};

// Deletes the context when it is held, then frees the credentials when they
// are held, and zeroes both.
void ReleaseSecurityHandles(SecurityPackage& package, SecurityHandles& handles) noexcept;
