// Comparing subject names as the whole system does: a few volatile name
// entries are skipped, PrintableString values compare loosely, e-mail
// addresses ignore letter case, and the equivalent-issuer table
// (equivalent_issuer_table.h) makes certain pairs of names count as one.
#pragma once

#include <openssl/types.h>
#include <openssl/x509.h>

namespace SiteCertificate {

// 0 when the names count as equal, otherwise non-zero (its sign orders
// them). Skipped entries: those whose value is a PrintableString agreeing
// with "CustomActions:" or "CustomRetrievedProperties:" over the shorter of
// the two lengths (an empty one always). The rest are walked from the last
// entry backwards in step; the first difference of value type, value, RDN
// index (counted over the RDNs that hold compared entries) or attribute type
// decides; then the entry counts.
int CompareNames(const X509_NAME* a, const X509_NAME* b);

// Compares two PrintableString values: leading and trailing white space
// ignored, a run of white space in both at the same point is one step,
// letters compared after tolower. Negative when x sorts first.
int ComparePrintableStrings(const unsigned char* x, int xLength, const unsigned char* y,
                            int yLength);

// 0 when both names compare equal to members of one pair of the
// equivalent-issuer table (either certificate's subject), else CompareNames.
int NamesEquivalent(const X509_NAME* a, const X509_NAME* b);

}  // namespace SiteCertificate
