/*
 * Runs the client side of a Kerberos exchange through a SecurityPackage and wraps the tokens as
 * AuthorizationValues. MakeAuthorization acquires credentials at first use, moves the handles into
 * InitializeSecurityContextStep and takes them back from its result. Ownership travels with the
 * handles, so a step that fails releases them itself.
 */
#include "server/kerberos_client.h"

#include "base/codecs/base64.h"

namespace {

// Delegation (to a service the realm trusts for it), mutual authentication,
// confidentiality, a connection context and integrity.
constexpr std::uint32_t kLoginRequirements =
    kRequireDelegate | kRequireMutualAuth | kRequireConfidentiality | kRequireConnection | kRequireIntegrity;

}  // namespace

// The context goes before the credentials it was made with. The pointers are cleared so that the
// destructor's call after an explicit ReleaseHandles does not free them twice.
void ReleaseSecurityHandles(SecurityPackage& package, SecurityHandles& handles) noexcept {
  if (handles.ContextHeld()) package.DeleteSecurityContext(handles.context);
  if (handles.CredentialsHeld()) package.FreeCredentialsHandle(handles.credentials);
  handles.context = nullptr;
  handles.credentials = nullptr;
}

SecurityHandles AcquireCredentials(SecurityPackage& package, const UTextRange<UTF8>& principal,
                                   const UTextRange<UTF8>& packageName, std::uint32_t credentialUse) {
  return SecurityHandles(package.AcquireCredentialsHandle(principal, packageName, credentialUse),
                         nullptr, true);
}

ContextStepResult InitializeSecurityContextStep(SecurityPackage& package, SecurityHandles handles,
                                                const UTextRange<UTF8>& target, std::uint32_t requirements,
                                                const std::vector<std::uint8_t>* input) {
  ContextStepResult result(package);
  // The package may replace the context through this copy; handles.context keeps the old one, and
  // comparing the two shows what has to be deleted.
  void* context = handles.firstStep ? nullptr : handles.context;
  try {
    result.complete = package.InitializeSecurityContext(
        handles.credentials, context, target, requirements | kRequireAllocateMemory, input, result.token);
  } catch (...) {
    // A context the failing step made beside the one moved in goes too.
    if (context != nullptr && context != handles.context) package.DeleteSecurityContext(context);
    ReleaseSecurityHandles(package, handles);
    throw;
  }
  if (handles.context != nullptr && handles.context != context) {
    package.DeleteSecurityContext(handles.context);
  }
  handles.context = nullptr;
  result.handles = SecurityHandles(handles.credentials, context, false);
  handles.credentials = nullptr;
  return result;
}

KerberosClient::KerberosClient(SecurityPackage& package) : package_(&package), packageName_("Kerberos") {}

KerberosClient::~KerberosClient() { ReleaseHandles(); }

void KerberosClient::ReleaseHandles() noexcept { ReleaseSecurityHandles(*package_, handles_); }

AuthorizationValue KerberosClient::MakeAuthorization(const ServicePrincipalName& principal,
                                                     const AuthorizationValue* challenge) {
  std::vector<std::uint8_t> input;
  if (challenge != nullptr) {
    const auto* text = reinterpret_cast<const std::uint8_t*>(challenge->Token().begin());
    input = Base64Decode(text, text + challenge->Token().Length());
  }
  // The flag is cleared only after a step succeeds, so a failed first step makes the next call
  // acquire again. Acquiring before releasing leaves handles_ untouched if the acquisition throws.
  if (credentialsPending_) {
    SecurityHandles acquired = AcquireCredentials(*package_, UTextRange<UTF8>(""), packageName_, kCredentialsBoth);
    ReleaseSecurityHandles(*package_, handles_);
    handles_ = std::move(acquired);
  }
  const CopiedUString<UTF8> target = principal.Text();
  // Without a challenge the input is null, which starts an exchange; a challenge with an empty
  // token still passes a pointer, to an empty vector.
  ContextStepResult step = InitializeSecurityContextStep(*package_, std::move(handles_), target,
                                                         kLoginRequirements, challenge != nullptr ? &input : nullptr);
  handles_ = std::move(step.handles);
  credentialsPending_ = false;
  std::string token;
  if (!step.complete) token = Base64Encode(step.token.data(), step.token.data() + step.token.size());
  return AuthorizationValue(packageName_, UTextRange<UTF8>(token), step.complete);
}
