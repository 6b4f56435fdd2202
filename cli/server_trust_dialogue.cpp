#include "cli/server_trust_dialogue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <openssl/x509_vfy.h>

#include "base/charsets/deployment_charset.h"
#include "base/files/file_location.h"
#include "base/files/text_file.h"
#include "base/strings/control_character_escape.h"
#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "cli/console_prompt.h"
#include "cli/data_directory.h"
#include "crypto/masthead/masthead.h"
#include "crypto/masthead/masthead_kind_mask.h"
#include "crypto/masthead/masthead_reader.h"
#include "crypto/mime/not_a_signed_message.h"
#include "crypto/verify/crl_set.h"
#include "crypto/verify/x509_verify_errors.h"
#include "crypto/x509/site_certificate_fields.h"
#include "crypto/x509/x509_certificate.h"
#include "http/curl_error.h"
#include "server/masthead_download.h"
#include "server/presented_certificate.h"
#include "server/server_connection_parameters.h"
#include "server/server_trust.h"
#include "server/trust_storage.h"
#include "url/url_info.h"

namespace {

constexpr int kNo = 1;  // the index of "N" in YesNoChoices()

// A trust file's text: UTF-8 unless a byte-order mark says otherwise.
CopiedUString<UTF8> ReadTrustText(const FileLocation& file) {
  return ReadTextFile(file, &UTF8CharsetName());
}

// Reads and verifies a masthead text; its failures propagate.
std::unique_ptr<Masthead> VerifiedMasthead(const UTextRange<UTF8>& text) {
  auto masthead = std::make_unique<Masthead>();
  ReadMastheadFromMemory(*masthead, text, MastheadKind::kActionSite | MastheadKind::kActionSiteToo);
  return masthead;
}

void StoreGivenMasthead(ServerDataSource& dataSource, const UTextRange<UTF8>& path) {
  const FileLocation file(path);
  if (!file.Exists()) {
    WriteErrorLine(UTextRange<UTF8>("Masthead file does not exist, attempting to continue."));
    return;
  }
  const CopiedUString<UTF8> text = ReadTrustText(file);
  try {
    VerifiedMasthead(text.Text());
  } catch (...) {
    ThrowCLIError(UTextRange<UTF8>("Failed to load Masthead at the specified location."), 7);
  }
  StoreTrustedMasthead(text.Text(), dataSource, true);
}

// Copies the trust the desktop console stored for the server, its masthead
// before its certificate, when the server has none of its own yet.
void ImportConsoleTrust(ServerDataSource& dataSource) {
  if (dataSource.MastheadLocation().Exists() || dataSource.CustomCertificateLocation().Exists())
    return;
  FileLocation consoleDirectory;
  if (!FindConsoleDataDirectory(consoleDirectory) || !consoleDirectory.Exists()) return;
  const ServerDataSource console(
      ServerConnectionParameters(dataSource.Parameters().m_serverURL.Text(), nullptr,
                                 std::make_unique<FileLocation>(consoleDirectory)));
  if (console.MastheadLocation().Exists()) {
    StoreTrustedMasthead(ReadTrustText(console.MastheadLocation()).Text(), dataSource, false);
  } else if (console.CustomCertificateLocation().Exists()) {
    OpenSSL::X509Ptr certificate;
    OpenSSL::ReadPEMCertificateFile(certificate, console.CustomCertificateLocation());
    StoreTrustedCertificate(certificate.Get(), dataSource);
  }
}

// Writes an empty line, then asks; true for yes.
bool OperatorAgrees(const CopiedUString<UTF8>& question, bool autoTrust) {
  WriteErrorLine(UTextRange<UTF8>(""));
  return PromptYesNo(question.Text(), YesNoChoices(), true, autoTrust ? 0 : kNo) != kNo;
}

// A masthead the server offers that vouches for the certificate the login
// met: its text, as it is stored on a yes, and the site certificate of its
// signature that the certificate chains to.
struct OfferedMasthead {
  CopiedUString<UTF8> text;
  std::unique_ptr<Masthead> masthead;
  X509* site = nullptr;  // borrowed from masthead's verifier
};

// What became of the masthead the server offers, besides the one that
// vouches: whether its download was given up for time, and whether its
// revocation lists revoke the chain it would vouch through.
struct OfferOutcome {
  bool givenUp = false;
  bool revoked = false;
};

// The masthead the server offers, when it vouches for the leaf as the stored
// masthead would in the handshake of the login that follows a yes (at that
// handshake's security level). None when none could be downloaded, when
// the body is no signed message at all (a web page where a masthead
// should be), or when its signatures do not vouch for the leaf: the
// certificate question is asked instead. A body that is a signed message
// but fails verification raises, as it always has. Reading a masthead that
// verifies puts its revocation lists in the process's set.
std::optional<OfferedMasthead> VouchingMasthead(ServerDataSource& dataSource, X509* leaf,
                                                OfferOutcome& outcome) {
  std::optional<CopiedUString<UTF8>> text = TryDownloadMasthead(dataSource, &outcome.givenUp);
  if (!text) return std::nullopt;
  OfferedMasthead offered;
  try {
    offered.masthead = VerifiedMasthead(text->Text());
  } catch (const NotASignedMessage&) {
    return std::nullopt;
  }
  try {
    offered.site =
        MastheadSiteVouchingFor(leaf, *offered.masthead, PresentedSecurityLevel(dataSource));
  } catch (const X509VerifyGenericError&) {
    return std::nullopt;
  } catch (const CertificateRevoked&) {
    outcome.revoked = true;
    return std::nullopt;
  }
  if (offered.site == nullptr) return std::nullopt;
  offered.text = std::move(*text);
  return offered;
}

// What the masthead kept for the server makes of the certificate the login
// met. A file there that does not read as a verified masthead (cut short,
// empty, a web page) is unreadable; a masthead whose chain for the leaf
// fails only on a certificate's dates names that (verifyCode is OpenSSL's
// X509_V_ERR_CERT_HAS_EXPIRED or X509_V_ERR_CERT_NOT_YET_VALID); any other
// leaf it does not vouch for.
struct KeptMasthead {
  enum State { kNone, kUnreadable, kNotVouching, kOutsideDates };
  State state = kNone;
  int verifyCode = 0;
  bool leafOutsideDates = false;  // for kOutsideDates: the leaf itself, not its chain
};

KeptMasthead JudgeKeptMasthead(ServerDataSource& dataSource, X509* leaf) {
  KeptMasthead kept;
  const FileLocation file = dataSource.MastheadLocation();
  if (!file.Exists()) return kept;
  std::unique_ptr<Masthead> masthead;
  try {
    masthead = VerifiedMasthead(ReadTrustText(file).Text());
  } catch (...) {
    kept.state = KeptMasthead::kUnreadable;
    return kept;
  }
  kept.state = KeptMasthead::kNotVouching;
  if (!SiteCertificate::IsServerSigningCertificate(leaf)) return kept;
  try {
    MastheadSiteVouchingFor(leaf, *masthead, PresentedSecurityLevel(dataSource));
  } catch (const X509VerifyGenericError& error) {
    if (error.Code == X509_V_ERR_CERT_HAS_EXPIRED || error.Code == X509_V_ERR_CERT_NOT_YET_VALID) {
      kept.state = KeptMasthead::kOutsideDates;
      kept.verifyCode = error.Code;
      kept.leafOutsideDates = X509_cmp_current_time(X509_get0_notBefore(leaf)) >= 0 ||
                              X509_cmp_current_time(X509_get0_notAfter(leaf)) <= 0;
    }
  } catch (const CertificateRevoked&) {
    // Its lists are in the process's set now: the revocation is said there.
  }
  return kept;
}

// The line before a question when the server already has trust kept for
// it, which the login did not accept: what is kept, and what a yes does to
// it (the masthead and the certificate are kept side by side). Empty when
// nothing is kept. A kept masthead that does not read is named as that;
// one that does not vouch for the certificate asked about is said to, and
// one of the certificate's own site says why it did not.
CopiedUString<UTF8> KeptTrustLine(const ServerDataSource& dataSource, bool aboutMasthead,
                                  const KeptMasthead& kept) {
  const bool masthead = kept.state != KeptMasthead::kNone;
  const bool certificate = dataSource.CustomCertificateLocation().Exists();
  if (!masthead && !certificate) return CopiedUString<UTF8>();
  const CopiedUString<UTF8> host = dataSource.ServerHost();
  const UTextRange<UTF8> asked(aboutMasthead ? "masthead" : "certificate");
  const bool replaces = aboutMasthead ? masthead : certificate;
  const bool aboutKeptMasthead = masthead && (aboutMasthead || !certificate);
  CopiedUString<UTF8> line;
  if (aboutKeptMasthead && kept.state == KeptMasthead::kUnreadable) {
    line += UTextRange<UTF8>("The masthead kept for ");
    line += host.Text();
    line += UTextRange<UTF8>(" cannot be read");
  } else {
    line += UTextRange<UTF8>(aboutKeptMasthead ? "A masthead" : "A certificate");
    line += UTextRange<UTF8>(" is already trusted for ");
    line += host.Text();
    if (!replaces && !aboutMasthead && kept.state == KeptMasthead::kOutsideDates) {
      line += UTextRange<UTF8>(kept.leafOutsideDates
                                   ? ", and the server now presents a certificate of its site "
                                     "that is outside its dates"
                                   : ", and the server now presents a certificate of its site "
                                     "whose chain is outside its dates");
    } else if (!replaces && !aboutMasthead) {
      line += UTextRange<UTF8>(", and the server now presents a certificate it does not vouch for");
    } else {
      line += UTextRange<UTF8>(", and the server now presents another one");
    }
  }
  if (replaces) {
    line += UTextRange<UTF8>(": yes replaces the ");
    line += UTextRange<UTF8>(aboutKeptMasthead && kept.state == KeptMasthead::kUnreadable
                                 ? "kept "
                                 : "trusted ");
    line += asked;
    line += UTextRange<UTF8>(".\n");
  } else {
    line += UTextRange<UTF8>(": yes adds this ");
    line += asked;
    line += UTextRange<UTF8>(" to the trust kept for ");
    line += host.Text();
    line += UTextRange<UTF8>(".\n");
  }
  return line;
}

// Why the login refused the certificate, as the question says it: the
// login's own text, unless the kept masthead refused it for a
// certificate's dates, which is said in libcurl's words for it.
CopiedUString<UTF8> RefusalReason(const UTextRange<UTF8>& errorText, const KeptMasthead& kept) {
  if (kept.state != KeptMasthead::kOutsideDates) return CopiedUString<UTF8>(errorText);
  CopiedUString<UTF8> reason(UTextRange<UTF8>("SSL Error (60): SSL certificate problem: "));
  reason += UTextRange<UTF8>(X509_verify_cert_error_string(kept.verifyCode));
  return reason;
}

// The words before the certificate question when the masthead the server
// offers was given up for time.
constexpr const char* kMastheadGivenUp =
    "The masthead the server offers did not arrive in time and was given up.\n";

[[noreturn]] void ThrowRevoked() {
  ThrowCLIError(UTextRange<UTF8>("Logon Failed: The server's SSL certificate has been revoked."), 4);
}

// The login's refused certificate was that of a connection to another
// server (a redirect target): nothing here is asked about it, and the login
// ends with that server's refusal.
[[noreturn]] void ThrowRefusedElsewhere(const ServerDataSource& dataSource) {
  CopiedUString<UTF8> host;
  try {
    const CopiedUString<UTF8> url(UTextRange<UTF8>(std::string_view(dataSource.JudgedURL())));
    host = CopiedUString<UTF8>(URLInfo(url.Text()).Host());
  } catch (...) {
    host = CopiedUString<UTF8>();
  }
  CopiedUString<UTF8> message(UTextRange<UTF8>(
      "Logon Failed: SSL Error (60): Root server SSL certificate not valid for the host \""));
  message += EscapeControlCharactersInLine(host.Text()).Text();
  message += UTextRange<UTF8>("\".");
  ThrowCLIError(message.Text(), 4);
}

// Names the organization of the site certificate whose signature vouches
// for the server; the masthead's own "organization" header, which nothing
// checks against the signer, only beside it and as the masthead's words,
// when it says something else.
CopiedUString<UTF8> MastheadQuestion(const UTextRange<UTF8>& host, const OfferedMasthead& offered,
                                     const UTextRange<UTF8>& keptTrust) {
  const UTextRange<UTF8> signer = OpenSSL::SubjectOrganization(offered.site);
  const UTextRange<UTF8> header(offered.masthead->headers.organization.Text());
  CopiedUString<UTF8> question(keptTrust);
  question += UTextRange<UTF8>("The security certificate used by ");
  question += host;
  question +=
      UTextRange<UTF8>(" is not trusted. Do you want to trust security certificates signed by ");
  question += EscapeControlCharactersInLine(signer).Text();
  if (!header.IsEmpty() && header != signer) {
    question += UTextRange<UTF8>(" (the masthead says \"");
    question += EscapeControlCharactersInLine(header).Text();
    question += UTextRange<UTF8>("\")");
  }
  question += UTextRange<UTF8>(" when connecting to ");
  question += host;
  question += UTextRange<UTF8>("?");
  return question;
}

CopiedUString<UTF8> CertificateQuestion(X509* certificate, const UTextRange<UTF8>& errorText,
                                        const UTextRange<UTF8>& keptTrust) {
  CopiedUString<UTF8> question(keptTrust);
  question += UTextRange<UTF8>(
      "The Quillon Server could not be authenticated due to problems with its security\n"
      "certificate. It may be unsafe to proceed.\n"
      "Name in the certificate from the Quillon Server: \n   ");
  // The common name's bytes (the ANSI code page is UTF-8 here), with their
  // controls made visible: a name with line breaks and escape sequences
  // must not forge or hide the question.
  question += EscapeControlCharactersInLine(OpenSSL::SubjectCommonName(certificate)).Text();
  question += UTextRange<UTF8>(
      "\nThe following error was encountered while validating the Quillon Server's "
      "certificate: \n   \"");
  question += EscapeControlCharactersInLine(errorText).Text();
  question += UTextRange<UTF8>(
      "\"\nDo you want to trust this Quillon Server's SSL Certificate despite this "
      "certificate error?");
  return question;
}

}  // namespace

void PrepareServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& masthead) {
  if (!masthead.IsEmpty()) {
    StoreGivenMasthead(dataSource, masthead);
  } else {
    ImportConsoleTrust(dataSource);
  }
}

std::optional<CopiedUString<UTF8>> TryDownloadMasthead(ServerDataSource& dataSource,
                                                       bool* givenUp) {
  try {
    return DownloadMasthead(dataSource.Parameters().m_serverURL.Text());
  } catch (const curl::Error& error) {
    if (givenUp != nullptr) *givenUp = error.TransferCode() == 28;
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

LogonResult ConfirmServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& errorText,
                               bool interactive, bool autoTrust,
                               const std::function<LogonResult()>& logInAgain) {
  if ((interactive || autoTrust) && dataSource.JudgedElsewhere()) {
    ThrowRefusedElsewhere(dataSource);
  }
  // The fetch may take as long to connect, and then to shake hands, as a
  // request may take to connect.
  const std::chrono::microseconds timeLimit(dataSource.RequestSettings()->m_connectTimeout);
  const OpenSSL::X509Ptr certificate = PresentedCertificate(dataSource, timeLimit);
  // Behind a proxy, a certificate the login's route did not show is not had.
  if (certificate.Get() == nullptr) return LogonResult(kLogonCertificateNotTrusted);
  if (OpenSSL::SubjectCommonName(certificate.Get())
          .StartsWith(UTextRange<UTF8>("Quillon Server"))) {
    LogonResult result(kLogonFailed);
    result.message = CopiedUString<UTF8>(UTextRange<UTF8>(
        "Unable to login to server. Have you run VOQAdmin to create the signing key on the "
        "server? Is the server able to connect to the database?"));
    return result;
  }
  if (!interactive && !autoTrust) return LogonResult(kLogonCertificateNotTrusted);

  const CopiedUString<UTF8> host = dataSource.ServerHost();
  std::optional<OfferedMasthead> offered;
  OfferOutcome outcome;
  if (SiteCertificate::IsServerSigningCertificate(certificate.Get())) {
    offered = VouchingMasthead(dataSource, certificate.Get(), outcome);
  }
  const KeptMasthead kept = JudgeKeptMasthead(dataSource, certificate.Get());
  // A certificate that a revocation list the program holds revokes (the
  // offered or the kept masthead's among them) is offered for no trust: the
  // handshake after a yes would refuse it all the same.
  if (outcome.revoked || CRLSet::Instance().IsAnchorRevoked(certificate.Get())) ThrowRevoked();
  if (offered) {
    if (interactive &&
        !OperatorAgrees(
            MastheadQuestion(host.Text(), *offered, KeptTrustLine(dataSource, true, kept).Text()),
            autoTrust)) {
      return LogonResult(kLogonCertificateNotTrusted);
    }
    StoreTrustedMasthead(offered->text.Text(), dataSource, false);
  } else {
    CopiedUString<UTF8> before(UTextRange<UTF8>(outcome.givenUp ? kMastheadGivenUp : ""));
    before += KeptTrustLine(dataSource, false, kept).Text();
    if (interactive &&
        !OperatorAgrees(CertificateQuestion(certificate.Get(), RefusalReason(errorText, kept).Text(),
                                            before.Text()),
                        autoTrust)) {
      return LogonResult(kLogonCertificateNotTrusted);
    }
    StoreTrustedCertificate(certificate.Get(), dataSource);
  }
  return logInAgain();
}

LogonResult ConfirmServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& errorText,
                               bool interactive, bool autoTrust) {
  return ConfirmServerTrust(dataSource, errorText, interactive, autoTrust, [&dataSource] {
    return TryDefaultLogon(dataSource, UTextRange<UTF8>("/api/login"), true);
  });
}
