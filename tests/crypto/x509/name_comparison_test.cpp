/*
 * Checks the order and equality of X.509 names, where zero means equal and the sign gives the
 * order. Names built entry by entry through Name go to CompareNames in both directions, and
 * ComparePrintable exercises the PrintableString rules on their own. The later cases take subjects
 * from certificate files and add NamesEquivalent, which also accepts the name pairs listed in the
 * equivalent issuer table.
 */
#include "crypto/x509/name_comparison.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/x509.h>

#include "crypto/x509/equivalent_issuer_table.h"
#include "tests/crypto/test_pki.h"

namespace {

// One attribute of a name under construction. The type is an ASN.1 string type, not an MBSTRING_
// input format, so OpenSSL stores the bytes under that type without converting them.
struct Entry {
  const char* field;
  int type;
  std::string value;
  bool sameRDN = false;  // joins the previous entry's RDN
};

struct NameFree {
  void operator()(X509_NAME* name) const noexcept { X509_NAME_free(name); }
};
using NamePtr = std::unique_ptr<X509_NAME, NameFree>;

// Builds a name with the entries in list order. A refused entry is reported by the expectation but
// the loop goes on, so the returned name would then lack that entry.
NamePtr Name(const std::vector<Entry>& entries) {
  NamePtr name(X509_NAME_new());
  for (const Entry& e : entries) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(e.value.data());
    // Location -1 appends. Set 0 opens a new RDN, while -1 reuses the set index of the entry
    // before: O and CN normally get indexes 0 and 1, but both get 0 when CN has sameRDN. The row
    // on RDN set indexes depends on this difference.
    EXPECT_EQ(X509_NAME_add_entry_by_txt(name.get(), e.field, e.type, bytes,
                                         static_cast<int>(e.value.size()), -1,
                                         e.sameRDN ? -1 : 0),
              1)
        << e.field;
  }
  return name;
}

constexpr int P = V_ASN1_PRINTABLESTRING;
constexpr int U = V_ASN1_UTF8STRING;
constexpr int I = V_ASN1_IA5STRING;

// Equality is decided on what remains after skipping. In the row with skipped entries, two entries
// on one side equal five on the other, because the three "name" entries drop out; a plain
// comparison of entry counts would fail there.
TEST(CompareNamesTest, Table) {
  const struct {
    const char* what;
    std::vector<Entry> a, b;
    bool equal;
  } cases[] = {
      {"PrintableString: case, inner and outer white space",
       {{"O", P, "Acme  Corp "}}, {{"O", P, "acme corp"}}, true},
      {"UTF8String: bytes and lengths decide",
       {{"O", U, "Acme  Corp "}}, {{"O", U, "acme corp"}}, false},
      {"e-mail address ignores letter case",
       {{"emailAddress", I, "Admin@Example.COM"}}, {{"emailAddress", I, "admin@example.com"}}, true},
      {"other IA5String values do not",
       {{"DC", I, "Example"}}, {{"DC", I, "example"}}, false},
      {"skipped entries before, between and after",
       {{"O", P, "Site"}, {"CN", P, "x"}},
       {{"name", P, "CustomActions:1"}, {"O", P, "Site"}, {"name", P, "CustomRetrievedProperties:"},
        {"CN", P, "x"}, {"name", P, "CustomActions:22"}},
       true},
      {"an empty PrintableString and a prefix of a skipped text are skipped",
       {{"CN", P, "x"}}, {{"CN", P, "x"}, {"OU", P, ""}, {"OU", P, "Custom"}}, true},
      {"a UTF8String is never skipped",
       {{"CN", P, "x"}}, {{"CN", P, "x"}, {"name", U, "CustomActions:1"}}, false},
      {"string types differ", {{"CN", P, "x"}}, {{"CN", U, "x"}}, false},
      {"entry counts differ", {{"CN", P, "x"}}, {{"O", P, "y"}, {"CN", P, "x"}}, false},
      {"RDN set indexes differ",
       {{"O", P, "a"}, {"CN", P, "x"}}, {{"O", P, "a"}, {"CN", P, "x", true}}, false},
      {"attribute types differ", {{"O", P, "x"}}, {{"OU", P, "x"}}, false},
  };
  // Each pair is compared in both orders, since the entries to skip stand only in the second name
  // and must be skipped as the first argument too.
  for (const auto& c : cases) {
    const NamePtr a = Name(c.a);
    const NamePtr b = Name(c.b);
    EXPECT_EQ(SiteCertificate::CompareNames(a.get(), b.get()) == 0, c.equal) << c.what;
    EXPECT_EQ(SiteCertificate::CompareNames(b.get(), a.get()) == 0, c.equal) << c.what;
  }
  const NamePtr shorter = Name({{"CN", P, "x"}});
  const NamePtr longer = Name({{"O", P, "y"}, {"CN", P, "x"}});
  // The table looks only at zero or not zero, so the sign is checked here: the name with fewer
  // entries sorts first.
  EXPECT_LT(SiteCertificate::CompareNames(shorter.get(), longer.get()), 0);
}

int ComparePrintable(const std::string& x, const std::string& y) {
  return SiteCertificate::ComparePrintableStrings(
      reinterpret_cast<const unsigned char*>(x.data()), static_cast<int>(x.size()),
      reinterpret_cast<const unsigned char*>(y.data()), static_cast<int>(y.size()));
}

TEST(ComparePrintableStringsTest, WhiteSpaceRunsAndEnds) {
  // Runs of white space shrink to one space and the ends are trimmed, so both sides come down to
  // "a b" once case is ignored.
  EXPECT_EQ(ComparePrintable("  a \t b ", "A B"), 0);
  EXPECT_EQ(ComparePrintable("", "   "), 0);
  // When one text is a prefix of the other, the result is the difference of the lengths, 2 - 4 =
  // -2, and not just a sign.
  EXPECT_EQ(ComparePrintable("ab", "abcd"), -2);
  EXPECT_EQ(ComparePrintable("abcd", "ab"), 2);
  EXPECT_LT(ComparePrintable("a b", "ab"), 0);  // ' ' against 'b'
  EXPECT_GT(ComparePrintable("b", "A"), 0);
}

TEST(CompareNamesTest, SiteSubjectsDifferingOnlyInVolatileEntries) {
  const OpenSSL::X509Ptr a = test_pki::Certificate("names/site-custom-a.pem");
  const OpenSSL::X509Ptr b = test_pki::Certificate("names/site-custom-b.pem");
  const OpenSSL::X509Ptr other = test_pki::Certificate("site-first.pem");
  // OpenSSL's own comparison has to see a difference first; otherwise the zero from CompareNames
  // would prove nothing about skipped entries.
  EXPECT_NE(X509_NAME_cmp(X509_get_subject_name(a.Get()), X509_get_subject_name(b.Get())), 0);
  EXPECT_EQ(SiteCertificate::CompareNames(X509_get_subject_name(a.Get()),
                                          X509_get_subject_name(b.Get())),
            0);
  // A subject from another site still differs, so the zero above does not come from a comparison
  // that ignores too much.
  EXPECT_NE(SiteCertificate::CompareNames(X509_get_subject_name(a.Get()),
                                          X509_get_subject_name(other.Get())),
            0);
}

TEST(NamesEquivalentTest, TheTestBuildsPairCountsAsOneName) {
  test_pki::SetUpWithoutFips();
  const auto& table = SiteCertificate::EquivalentIssuerTable();
  ASSERT_EQ(table.size(), 1U);
  const X509_NAME* first = X509_get_subject_name(table[0].first.Get());
  const X509_NAME* second = X509_get_subject_name(table[0].second.Get());
  // The two names differ under CompareNames, so the zeros that follow can only come from the
  // table. They are checked in both orders because a caller may hold either name first.
  EXPECT_NE(SiteCertificate::CompareNames(first, second), 0);
  EXPECT_EQ(SiteCertificate::NamesEquivalent(first, second), 0);
  EXPECT_EQ(SiteCertificate::NamesEquivalent(second, first), 0);
  EXPECT_EQ(SiteCertificate::NamesEquivalent(first, first), 0);

  const OpenSSL::X509Ptr pairFile = test_pki::Certificate("site-second.pem");
  EXPECT_EQ(X509_cmp(pairFile.Get(), table[0].second.Get()), 0);
  const OpenSSL::X509Ptr registrar = test_pki::Certificate("registrar-sha256.pem");
  // A name outside the pair stays different even when the other argument is one of the pair.
  EXPECT_NE(SiteCertificate::NamesEquivalent(first, X509_get_subject_name(registrar.Get())), 0);
}

}  // namespace
