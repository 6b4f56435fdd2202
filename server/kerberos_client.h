// KerberosClient: makes the Kerberos tokens of a Windows login for a server's
// principal, over the session's own credentials. The credentials and the
// security context carry over from one MakeAuthorization to the next, so the
// server's answer can be fed back to the same context.
#pragma once

#include <cstdint>
#include <vector>

#include "server/authorization_value.h"
#include "server/security_handles.h"
#include "server/security_package.h"
#include "server/service_principal_name.h"

// The outcome of one context step: whether the context is complete, the
// handles after the step (first-step flag false) and the step's token.
// Destroying it releases the handles it still holds.
struct ContextStepResult {
  explicit ContextStepResult(SecurityPackage& securityPackage) : package(&securityPackage) {}
  ContextStepResult(ContextStepResult&&) = default;
  ~ContextStepResult() {
    if (package != nullptr) ReleaseSecurityHandles(*package, handles);
  }

  SecurityPackage* package;
  bool complete = false;
  SecurityHandles handles;
  std::vector<std::uint8_t> token;
};

// Credentials for the principal (empty: the session's user) and the package;
// the result holds no context and its first-step flag is true.
SecurityHandles AcquireCredentials(SecurityPackage& package, const UTextRange<UTF8>& principal,
                                   const UTextRange<UTF8>& packageName, std::uint32_t credentialUse);

// One context step over the handles moved in; the existing context is used
// only when their first-step flag is false. A failure releases the handles
// and propagates.
ContextStepResult InitializeSecurityContextStep(SecurityPackage& package, SecurityHandles handles,
                                                const UTextRange<UTF8>& target, std::uint32_t requirements,
                                                const std::vector<std::uint8_t>* input);

class KerberosClient {
 public:
  // Empty handles, the package "Kerberos", credentials pending.
  explicit KerberosClient(SecurityPackage& package = GSSKerberosPackage());
  ~KerberosClient();
  KerberosClient(const KerberosClient&) = delete;
  KerberosClient& operator=(const KerberosClient&) = delete;

  // The "Authorization" value for the principal: scheme "Kerberos" and the
  // Base64 text of the step's token, empty when the context completed (the
  // flag). With a challenge (the server's Kerberos answer) its token is the
  // step's input. Throws PrincipalNameError for a principal without class or
  // host, and the security package's error when a step fails.
  AuthorizationValue MakeAuthorization(const ServicePrincipalName& principal,
                                       const AuthorizationValue* challenge);

  // Releases the credentials and the context now.
  void ReleaseHandles() noexcept;

 private:
  SecurityPackage* package_;
  SecurityHandles handles_;
  CopiedUString<UTF8> packageName_;
  bool credentialsPending_ = true;
};
