/*
 * Checks the readers that pull site details out of a certificate's subject and the functions that
 * pick the site, registrar and root certificates from a chain. The subject readers share one
 * pattern: find an entry by its prefix and return the text after it, or an empty range. The chain
 * cases build stacks of different lengths from one ordered list of certificates and compare the
 * pointers returned.
 */
#include "crypto/x509/site_certificate_fields.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/x509/site_chain_levels.h"
#include "crypto/x509/x509_stack.h"
#include "tests/crypto/test_pki.h"

namespace {

std::string Text(const UTextRange<UTF8>& range) { return std::string(range.begin(), range.end()); }

// The same subject as PrintableString and as UTF8String values: the readers
// give the value bytes whatever the string type.
TEST(SiteCertificateFields, ReadersOfTheSubject) {
  for (const char* file : {"names/site-fields.pem", "names/site-fields-utf8.pem"}) {
    const OpenSSL::X509Ptr certificate = test_pki::Certificate(file);
    // Stops the test when a fixture did not load; the readers accept null and would otherwise only
    // report puzzling empty texts.
    ASSERT_TRUE(certificate) << file;
    // The first of two "Server:" entries; "server:" in lower case does not count.
    EXPECT_EQ(Text(SiteCertificate::ServerOf(certificate.Get())), "first.example") << file;
    EXPECT_EQ(Text(SiteCertificate::SiteNameOf(certificate.Get())), "Field Site") << file;
    EXPECT_EQ(Text(SiteCertificate::GatherURLOf(certificate.Get())), "") << file;
    EXPECT_EQ(Text(SiteCertificate::SubjectCommonName(certificate.Get())),
              "ServerSigningCertificate Test")
        << file;
    // The common name goes on after "ServerSigningCertificate", so the check does not ask for that
    // word alone.
    EXPECT_TRUE(SiteCertificate::IsServerSigningCertificate(certificate.Get())) << file;
    const X509_NAME* subject = X509_get_subject_name(certificate.Get());
    // Prefixes are matched with letter case, so this finds the entry that ServerOf passes over.
    EXPECT_EQ(Text(SiteCertificate::NameFieldWithPrefix(subject, "server:")), "lower.example");
    // The first entry the prefix begins, not the first "Server:" entry.
    EXPECT_EQ(Text(SiteCertificate::NameFieldWithPrefix(subject, "Server:second")), ".example");
    EXPECT_EQ(Text(SiteCertificate::NameFieldWithPrefix(subject, "Missing:")), "");
    // The common name is no name entry (NID 173).
    EXPECT_EQ(Text(SiteCertificate::NameFieldWithPrefix(subject, "ServerSigning")), "");
  }
}

TEST(SiteCertificateFields, ActionSiteCertificate) {
  const OpenSSL::X509Ptr site = test_pki::Certificate("site-action-sha256.pem");
  EXPECT_EQ(Text(SiteCertificate::GatherURLOf(site.Get())),
            "http://action.example:52311/cgi-bin/gather.exe");
  EXPECT_EQ(Text(SiteCertificate::SiteNameOf(site.Get())), "Action Site");
  EXPECT_EQ(Text(SiteCertificate::ServerOf(site.Get())), "action.example");
  EXPECT_EQ(Text(SiteCertificate::SubjectCommonName(site.Get())), "Action Site");
  EXPECT_FALSE(SiteCertificate::IsServerSigningCertificate(site.Get()));
}

// A null certificate or name is a valid argument and reads like one without the wanted entry, so
// callers may pass on a failed lookup unchecked.
TEST(SiteCertificateFields, NullCertificateOrNameGivesEmpty) {
  EXPECT_TRUE(SiteCertificate::GatherURLOf(nullptr).IsEmpty());
  EXPECT_TRUE(SiteCertificate::SiteNameOf(nullptr).IsEmpty());
  EXPECT_TRUE(SiteCertificate::ServerOf(nullptr).IsEmpty());
  EXPECT_TRUE(SiteCertificate::SubjectCommonName(nullptr).IsEmpty());
  EXPECT_FALSE(SiteCertificate::IsServerSigningCertificate(nullptr));
  EXPECT_TRUE(SiteCertificate::NameFieldWithPrefix(nullptr, "Server:").IsEmpty());
}

// The root is the last element, the registrar the one before it and the site certificate the third
// from the end. Counting from that end keeps the answers the same when more signers stand in
// front, as the row with 5 shows.
TEST(SiteChainLevels, LevelsCountFromTheTrustAnchor) {
  const char* files[] = {"sites/consumer-deep-signer.pem", "sites/consumer-signer.pem",
                         "sites/consumer.pem", "registrar-consumer.pem", "roots/root-sha256.pem"};
  std::vector<OpenSSL::X509Ptr> certificates;
  for (const char* file : files) certificates.push_back(test_pki::Certificate(file));
  // Builds a chain from the last count certificates: 2 gives the registrar and the root, 0 an
  // empty stack. The count must not exceed the number of files, since the unsigned subtraction
  // that sets the start would wrap.
  const auto chainOf = [&](std::size_t count) {
    OpenSSL::X509StackPtr chain;
    OpenSSL::CreateX509Stack(chain);
    for (std::size_t i = certificates.size() - count; i != certificates.size(); ++i) {
      OpenSSL::PushX509(chain, certificates[i].Get());
    }
    return chain;
  };
  X509* const site = certificates[2].Get();
  X509* const registrar = certificates[3].Get();
  X509* const root = certificates[4].Get();
  // A level that the chain is too short for gives null, so with one certificate only the root is
  // found.
  const struct {
    std::size_t count;
    X509 *site, *registrar, *root;
  } cases[] = {
      {0, nullptr, nullptr, nullptr}, {1, nullptr, nullptr, root},
      {2, nullptr, registrar, root},  {3, site, registrar, root},
      {5, site, registrar, root},
  };
  for (const auto& c : cases) {
    const OpenSSL::X509StackPtr chain = chainOf(c.count);
    // Addresses are compared, so the functions must return the stack's own element and not a copy.
    EXPECT_EQ(SiteCertificate::SiteCertificateOf(chain.Get()), c.site) << c.count;
    EXPECT_EQ(SiteCertificate::RegistrarOf(chain.Get()), c.registrar) << c.count;
    EXPECT_EQ(SiteCertificate::RootOf(chain.Get()), c.root) << c.count;
  }
  EXPECT_EQ(SiteCertificate::RootOf(nullptr), nullptr);
}

}  // namespace
