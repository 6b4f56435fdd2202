#include "crypto/masthead/masthead_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/errors/current_exception_text.h"
#include "base/errors/exception_translators.h"
#include "base/files/file_io_error.h"
#include "crypto/verify/crl_set.h"
#include "crypto/openssl/crypto_exception_translators.h"
#include "crypto/masthead/masthead_kind_mask.h"
#include "crypto/masthead/not_a_masthead.h"
#include "crypto/mime/invalid_mime_data.h"
#include "crypto/mime/not_a_signed_message.h"
#include "crypto/verify/signature_verification_errors.h"
#include "base/files/file_reading_loop.h"
#include "crypto/x509/x509_stack.h"
#include "tests/crypto/test_pki.h"
#include "tests/crypto/test_signing.h"
#include "tests/win32/temp_directory.h"
#include "win32/fault_injection.h"

namespace {

constexpr MastheadKindMask kActionSites = MastheadKind::kActionSite | MastheadKind::kActionSiteToo;

std::string Text(const CopiedUString<UTF8>& text) { return std::string(text.begin(), text.Length()); }

std::string WithoutCR(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// What an accepted masthead shows: its headers, FIPS level, operators,
// unnamed text and the start of each located part, as lines.
std::vector<std::string> Describe(const Masthead& m, const std::string& text) {
  const MastheadHeaderSet& h = m.headers;
  std::vector<std::string> lines = {
      "site " + std::string(h.siteName.Text()),
      "organization " + std::string(h.organization.Text()),
      "gather " + std::string(h.gatherURL.Text()),
      "serial " + std::to_string(h.serialNumber),
      "version comparison " + std::to_string(h.mastheadVersionComparison),
      "update frequency " + std::to_string(h.updateFrequency),
      "max validity " + std::to_string(h.clientCertificateMaxValidity),
      "charsets " + std::string(h.reportCharset.Text()) + " " + std::string(h.ktdCharset.Text()),
      "ciphers " + Text(h.tlsCiphers),
      "fips " + std::to_string(h.FipsLevel()),
      "unnamed " + WithoutCR(Text(m.unnamedPartText)),
  };
  for (const MastheadOperator& o : m.operators) {
    lines.push_back("operator " + std::to_string(o.seq) + " " + Text(o.cn) + " " + Text(o.type) +
                    " " + Text(o.dbname) + (o.actionsEnabled ? " E" : "") + (o.dbis ? " D" : "") +
                    (o.valid ? "" : " !"));
  }
  for (const MastheadPartRange& r : m.parts.ranges) {
    lines.push_back("part " + WithoutCR(text.substr(r.begin, r.end - r.begin)).substr(0, 12));
  }
  lines.push_back("chains " + std::to_string(m.verifier.AcceptedChains().size()));
  return lines;
}

std::vector<std::string> Accepted(const std::string& fips = "0", const std::string& ciphers = "",
                                  std::size_t chains = 1) {
  return {"site Action Site",
          "organization Quillon Test",
          "gather http://action.example:52311/cgi-bin/gather.exe",
          "serial 17",
          "version comparison 2",
          "update frequency 604800000000",
          "max validity 2592000000000",
          "charsets utf-8 windows-1252",
          "ciphers " + ciphers,
          "fips " + fips,
          "unnamed Welcome to the Action Site.\nSecond line.",
          "operator 1 alice op db E",
          "operator 2 bob jones op db D",
          "part Qk0eAAAAAAAA",
          "part Welcome to t",
          "part version=2\n:s",
          "part -----BEGIN C",
          "chains " + std::to_string(chains)};
}

template <class E>
bool Is(const std::exception& error) {
  return dynamic_cast<const E*>(&error) != nullptr;
}

struct Row {
  const char* file;
  std::vector<std::string> accepted;  // empty: refused
  std::function<bool(const std::exception&)> isClass = nullptr;
  std::string failure = "";  // the exception's text
};

// Reads every generated masthead from its file and from memory with the
// action-site kinds: each is accepted with the values it carries, or refused
// with the exception class and text of its fault.
TEST(MastheadReader, EveryGeneratedMasthead) {
  test_pki::SetUpWithoutFips();
  const std::string rejectedChain = "class NoAuthorizedSignature (class UnacceptableMastheadType)";
  const Row rows[] = {
      {"good-sha256.tkzp", Accepted()},
      {"good-sha384.tkzp", Accepted()},
      {"good-lf.tkzp", Accepted()},
      {"two-signatures.tkzp", Accepted("0", "", 2)},
      {"crl.tkzp", Accepted()},  // the list revokes another certificate
      {"fips-level-2.tkzp", Accepted("2")},
      {"tls-ciphers.tkzp", Accepted("0", "ECDHE-RSA-AES256-GCM-SHA384")},
      // Boundaries beyond 76 bytes are held whole: every part is read.
      {"boundary-78.tkzp", Accepted()},
      {"boundary-100.tkzp", Accepted()},
      {"outer-boundary-78.tkzp", Accepted()},
      {"outer-boundary-100.tkzp", Accepted()},
      // A soft line break of the signature part stays one with blanks after it.
      {"quoted-printable.tkzp", Accepted()},
      {"quoted-printable-padded.tkzp", Accepted()},
      {"boundary-1000.tkzp", {}, Is<InvalidMIMEData>, "class MultipartBoundaryTooLong"},
      {"outer-boundary-1000.tkzp", {}, Is<InvalidMIMEData>, "class MultipartBoundaryTooLong"},
      {"tampered.tkzp", {}, Is<NoAuthorizedSignature>,
       "class NoAuthorizedSignature (digest failure (class PKCS7SignatureVerifyFailed))"},
      {"micalg-other.tkzp", {}, Is<NoVerifiedSignature>, "class NoVerifiedSignature"},
      {"no-micalg.tkzp", {}, Is<NoVerifiedSignature>, "class NoVerifiedSignature"},
      {"sha1.tkzp", {}, Is<NoAuthorizedSignature>,
       "class NoAuthorizedSignature (Digest Algorithm \"sha1\" not allowed or invalid)"},
      {"wrong-kind.tkzp", {}, Is<NoAuthorizedSignature>, rejectedChain},
      {"subject-mismatch.tkzp", {}, Is<NoAuthorizedSignature>, rejectedChain},
      {"revoked.tkzp", {}, Is<NoAuthorizedSignature>,
       "class NoAuthorizedSignature (class CertificateRevoked)"},
      // The root's list revokes the registrar. The set of lists is
      // process-wide, so the masthead without the root comes first: its own
      // list must be kept, with the root found among the built-in ones.
      {"withdrawn-registrar.tkzp", {}, Is<NoAuthorizedSignature>,
       "class NoAuthorizedSignature (class CertificateRevoked)"},
      {"withdrawn-registrar-with-root.tkzp", {}, Is<NoAuthorizedSignature>,
       "class NoAuthorizedSignature (class CertificateRevoked)"},
      {"not-a-masthead.tkzp", {}, Is<NotAMasthead>, "class NotAMasthead"},
      {"not-signed.tkzp", {}, Is<NotASignedMessage>, "class NotASignedMessage"},
  };
  for (const Row& row : rows) {
    const std::string path = test_pki::Path(std::string("mastheads/") + row.file);
    const std::string text = test_pki::ReadFile(path);
    for (const bool fromFile : {true, false}) {
      const std::string where = std::string(row.file) + (fromFile ? " from its file" : " from memory");
      Masthead masthead;
      try {
        if (fromFile) {
          ReadMastheadFromFile(masthead, FileLocation(UTextRange<UTF8>(std::string_view(path))),
                               kActionSites);
        } else {
          ReadMastheadFromMemory(masthead, UTextRange<UTF8>(std::string_view(text)), kActionSites);
        }
        EXPECT_EQ(Describe(masthead, text), row.accepted) << where;
      } catch (const std::exception& error) {
        EXPECT_TRUE(row.accepted.empty()) << where << " refused: " << Text(CurrentExceptionText());
        EXPECT_TRUE(row.isClass && row.isClass(error)) << where << ": " << Text(CurrentExceptionText());
        EXPECT_EQ(Text(CurrentExceptionText()), row.failure) << where;
      }
    }
  }
}

TEST(MastheadReader, AMastheadCanBeReadAgain) {
  test_pki::SetUpWithoutFips();
  Masthead masthead;
  const std::string fips = test_pki::ReadFile(test_pki::Path("mastheads/fips-level-2.tkzp"));
  const std::string good = test_pki::ReadFile(test_pki::Path("mastheads/good-sha384.tkzp"));
  ReadMastheadFromMemory(masthead, UTextRange<UTF8>(std::string_view(fips)), kActionSites);
  ReadMastheadFromMemory(masthead, UTextRange<UTF8>(std::string_view(good)), kActionSites);
  EXPECT_EQ(Describe(masthead, good), Accepted());
}

TEST(MastheadReader, AFileThatIsMissingFailsWithAFileError) {
  test_pki::SetUpWithoutFips();
  Masthead masthead;
  const std::string path = test_pki::Path("mastheads/missing.tkzp");
  EXPECT_THROW(ReadMastheadFromFile(masthead, FileLocation(UTextRange<UTF8>(std::string_view(path))),
                                    kActionSites),
               FileIOError);
}

// The parts come from the file whose signature was verified: when the name
// leads to another file (or the file is cut) after the check, the read
// gives the verified parts or an error, never the other file's texts. The
// change is made when the first part's reader begins, after the one reader
// of the verified pass.
TEST(MastheadReader, PartsComeFromTheVerifiedFile) {
  test_pki::SetUpWithoutFips();
  const std::string original = test_pki::ReadFile(test_pki::Path("mastheads/good-sha256.tkzp"));
  TempDirectory dir;
  const std::string path = dir.Path("masthead.tkzp");
  const FileLocation location{UTextRange<UTF8>(std::string_view(path))};
  WriteText(path, original);
  Masthead clean;
  ReadMastheadFromFile(clean, location, kActionSites);
  const MastheadPartRange operators = clean.parts.ranges[MastheadPartRanges::kOperatorList];
  const MastheadPartRange unnamed = clean.parts.ranges[MastheadPartRanges::kUnnamedText];
  ASSERT_FALSE(operators.IsEmpty());
  ASSERT_FALSE(unnamed.IsEmpty());

  // The same layout with other texts in both parts.
  std::string other = original;
  for (const MastheadPartRange& range : {operators, unnamed}) {
    for (std::uint64_t i = range.begin; i != range.end; ++i) {
      char& c = other[static_cast<std::size_t>(i)];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  struct Row {
    const char* name;
    std::function<void()> change;
    bool accepted;  // else FileReadingLoopEndOfFileError
  } rows[] = {
      {"replaced",
       [&] {
         WriteText(dir.Path("other"), other);
         std::filesystem::rename(dir.Path("other"), path);
       },
       true},
      {"cut where the operator list begins",
       [&] { std::filesystem::resize_file(path, operators.begin); }, false},
      {"cut inside the unnamed part", [&] { std::filesystem::resize_file(path, unnamed.end - 1); },
       false},
  };
  for (const Row& row : rows) {
    WriteText(path, original);
    bool changed = false;
    // The first size query starts the verified pass; the next one the first part.
    win32::InjectFaultAction(win32::FaultPoint::FileSize, [&] {
      win32::InjectFaultAction(win32::FaultPoint::FileSize, [&] {
        row.change();
        changed = true;
      });
    });
    Masthead masthead;
    try {
      ReadMastheadFromFile(masthead, location, kActionSites);
      EXPECT_TRUE(row.accepted) << row.name << ": read without an error";
      EXPECT_EQ(Describe(masthead, original), Accepted()) << row.name;
    } catch (const FileReadingLoopEndOfFileError&) {
      EXPECT_FALSE(row.accepted) << row.name;
    }
    win32::ClearFaults();
    EXPECT_TRUE(changed) << row.name;
  }
}

// The failures a read meets on its way stay out of the text of the failure
// it reports: a list the process-wide set keeps without an authority key
// identifier is tried against the signer of every later list (here the list
// that crl.tkzp carries), and the first of two signers fails before the
// second.
TEST(MastheadReader, AFailureTextHoldsOnlyItsOwnReasons) {
  test_pki::SetUpWithoutFips();
  RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());  // as the program does
  const OpenSSL::X509Ptr issuer = test_pki::Certificate("registrar-repository.pem");
  OpenSSL::X509CRLPtr list(X509_CRL_new());
  X509_CRL_set_version(list.Get(), X509_CRL_VERSION_2);
  X509_CRL_set_issuer_name(list.Get(), X509_get_subject_name(issuer.Get()));
  ASN1_TIME* now = ASN1_TIME_set(nullptr, time(nullptr));
  X509_CRL_set1_lastUpdate(list.Get(), now);
  ASN1_TIME_free(now);
  ASSERT_GT(X509_CRL_sign(list.Get(), test_signing::Key("registrar-repository").Get(), EVP_sha256()), 0);
  OpenSSL::X509StackPtr signer;
  OpenSSL::CreateX509Stack(signer);
  OpenSSL::PushX509(signer, issuer.Get());
  CRLSet::Instance().Add(list.Get(), signer.Get());

  for (const char* name : {"crl.tkzp", "two-signatures.tkzp"}) {
    std::string text = test_pki::ReadFile(test_pki::Path(std::string("mastheads/") + name));
    const std::size_t at = text.find("Welcome to");
    ASSERT_NE(at, std::string::npos) << name;
    text[at + 8] = 'T';  // the signed text changed
    Masthead masthead;
    try {
      ReadMastheadFromMemory(masthead, UTextRange<UTF8>(std::string_view(text)), kActionSites);
      ADD_FAILURE() << "a tampered " << name << " was accepted";
    } catch (const NoAuthorizedSignature&) {
      EXPECT_EQ(Text(CurrentExceptionText()),
                "class NoAuthorizedSignature (digest failure (class PKCS7SignatureVerifyFailed))")
          << name;
    }
  }
}

}  // namespace
