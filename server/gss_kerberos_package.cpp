// The Kerberos security package over GSS-API (MIT krb5): credentials from the
// default credential cache (KRB5CCNAME), the krb5 mechanism itself rather
// than SPNEGO, and the target imported as a Kerberos principal name.
#include <gssapi/gssapi.h>
#include <gssapi/gssapi_krb5.h>

#include <string>

#include "server/gss_error.h"
#include "server/security_package.h"

namespace {

gss_OID_set_desc KerberosMechanisms() {
  return gss_OID_set_desc{1, const_cast<gss_OID>(gss_mech_krb5)};
}

// The requirements in GSS-API flags. Delegation is asked for in the form that
// honours the realm's policy: only to a service marked ok-as-delegate.
// A connection-oriented context is what GSS-API always makes.
OM_uint32 GSSFlags(std::uint32_t requirements) {
  OM_uint32 flags = 0;
  if (requirements & kRequireDelegate) flags |= GSS_C_DELEG_POLICY_FLAG;
  if (requirements & kRequireMutualAuth) flags |= GSS_C_MUTUAL_FLAG;
  if (requirements & kRequireConfidentiality) flags |= GSS_C_CONF_FLAG;
  if (requirements & kRequireIntegrity) flags |= GSS_C_INTEG_FLAG;
  return flags;
}

class ImportedName {
 public:
  explicit ImportedName(const UTextRange<UTF8>& text) {
    OM_uint32 minor = 0;
    gss_buffer_desc buffer{text.Length(), const_cast<char*>(text.begin())};
    const OM_uint32 major =
        gss_import_name(&minor, &buffer, const_cast<gss_OID>(GSS_KRB5_NT_PRINCIPAL_NAME), &name_);
    if (GSS_ERROR(major)) throw GSSError(major, minor);
  }
  ~ImportedName() {
    OM_uint32 minor = 0;
    gss_release_name(&minor, &name_);
  }
  ImportedName(const ImportedName&) = delete;
  ImportedName& operator=(const ImportedName&) = delete;
  gss_name_t Get() const noexcept { return name_; }

 private:
  gss_name_t name_ = GSS_C_NO_NAME;
};

class GSSKerberos final : public SecurityPackage {
 public:
  // This client only initiates: "both" asks for the initiator's credentials,
  // since accepting would need a keytab that a user's session does not have.
  void* AcquireCredentialsHandle(const UTextRange<UTF8>& principal, const UTextRange<UTF8>& /*package*/,
                                 std::uint32_t credentialUse) override {
    OM_uint32 minor = 0;
    gss_cred_id_t credentials = GSS_C_NO_CREDENTIAL;
    gss_OID_set_desc mechanisms = KerberosMechanisms();
    const gss_cred_usage_t usage = credentialUse == kCredentialsInbound ? GSS_C_ACCEPT : GSS_C_INITIATE;
    OM_uint32 major;
    if (principal.IsEmpty()) {
      major = gss_acquire_cred(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechanisms, usage,
                               &credentials, nullptr, nullptr);
    } else {
      const ImportedName name(principal);
      major = gss_acquire_cred(&minor, name.Get(), GSS_C_INDEFINITE, &mechanisms, usage,
                               &credentials, nullptr, nullptr);
    }
    if (GSS_ERROR(major)) throw GSSError(major, minor);
    return credentials;
  }

  bool InitializeSecurityContext(void* credentials, void*& context, const UTextRange<UTF8>& target,
                                 std::uint32_t requirements, const std::vector<std::uint8_t>* input,
                                 std::vector<std::uint8_t>& output) override {
    const ImportedName targetName(target);
    OM_uint32 minor = 0;
    gss_ctx_id_t gssContext = static_cast<gss_ctx_id_t>(context);
    gss_buffer_desc inputBuffer = GSS_C_EMPTY_BUFFER;
    if (input != nullptr) {
      inputBuffer.length = input->size();
      inputBuffer.value = const_cast<std::uint8_t*>(input->data());
    }
    gss_buffer_desc outputBuffer = GSS_C_EMPTY_BUFFER;
    const OM_uint32 major = gss_init_sec_context(
        &minor, static_cast<gss_cred_id_t>(credentials), &gssContext, targetName.Get(),
        const_cast<gss_OID>(gss_mech_krb5), GSSFlags(requirements), GSS_C_INDEFINITE,
        GSS_C_NO_CHANNEL_BINDINGS, input != nullptr ? &inputBuffer : GSS_C_NO_BUFFER, nullptr,
        &outputBuffer, nullptr, nullptr);
    context = gssContext;
    const auto* bytes = static_cast<const std::uint8_t*>(outputBuffer.value);
    output.assign(bytes, bytes + outputBuffer.length);
    OM_uint32 ignored = 0;
    gss_release_buffer(&ignored, &outputBuffer);
    if (GSS_ERROR(major)) throw GSSError(major, minor);
    return (major & GSS_S_CONTINUE_NEEDED) == 0;
  }

  void DeleteSecurityContext(void* context) noexcept override {
    OM_uint32 minor = 0;
    gss_ctx_id_t gssContext = static_cast<gss_ctx_id_t>(context);
    gss_delete_sec_context(&minor, &gssContext, GSS_C_NO_BUFFER);
  }

  void FreeCredentialsHandle(void* credentials) noexcept override {
    OM_uint32 minor = 0;
    gss_cred_id_t gssCredentials = static_cast<gss_cred_id_t>(credentials);
    gss_release_cred(&minor, &gssCredentials);
  }
};

}  // namespace

SecurityPackage& GSSKerberosPackage() {
  static GSSKerberos package;
  return package;
}
