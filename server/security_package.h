// SecurityPackage: the calls the Kerberos client makes to the system's
// security interface, behind one seam so that the exchange can also run over
// a fake token maker. The handles are opaque to the client.
#pragma once

#include <cstdint>
#include <vector>

#include "base/strings/copied_ustring.h"

// Context requirements, in the values of the Windows security interface.
inline constexpr std::uint32_t kRequireDelegate = 0x1;
inline constexpr std::uint32_t kRequireMutualAuth = 0x2;
inline constexpr std::uint32_t kRequireConfidentiality = 0x10;
inline constexpr std::uint32_t kRequireAllocateMemory = 0x100;
inline constexpr std::uint32_t kRequireConnection = 0x800;
inline constexpr std::uint32_t kRequireIntegrity = 0x10000;

// Credential use: inbound, outbound or both.
inline constexpr std::uint32_t kCredentialsInbound = 1;
inline constexpr std::uint32_t kCredentialsOutbound = 2;
inline constexpr std::uint32_t kCredentialsBoth = 3;

class SecurityPackage {
 public:
  virtual ~SecurityPackage() = default;

  // The credentials of the principal (empty: the session's user) for the
  // package; throws on failure.
  virtual void* AcquireCredentialsHandle(const UTextRange<UTF8>& principal,
                                         const UTextRange<UTF8>& package,
                                         std::uint32_t credentialUse) = 0;

  // One step of the context for the target. context is null on the first
  // step and is replaced by the context the step makes, also when it then
  // fails. Returns whether the context is complete; output receives the
  // step's token (possibly empty). Throws on failure.
  virtual bool InitializeSecurityContext(void* credentials, void*& context,
                                         const UTextRange<UTF8>& target,
                                         std::uint32_t requirements,
                                         const std::vector<std::uint8_t>* input,
                                         std::vector<std::uint8_t>& output) = 0;

  virtual void DeleteSecurityContext(void* context) noexcept = 0;
  virtual void FreeCredentialsHandle(void* credentials) noexcept = 0;
};

// The process-wide Kerberos package over GSS-API.
SecurityPackage& GSSKerberosPackage();
