// The certificates built into the program, as the build embedded them: the
// deployment's roots (PEM files of the directory OXL_BUILTIN_CERT_DIR) and
// the pairs of the equivalent-issuer table (OXL_EQUIVALENT_ISSUER_DIR). A
// default build embeds none. The library that defines these is chosen when
// the program links (the test build embeds the test PKI's).
#pragma once

#include <span>
#include <string_view>

namespace BuiltInCertificateData {

// The PEM text of each embedded root file, in file-name order; a file may
// hold several certificates.
std::span<const std::string_view> RootFiles();

// The equivalent-issuer certificates as single-line Base64 DER texts, two
// per pair, pairs in file-name order.
std::span<const std::string_view> EquivalentIssuerCertificates();

}  // namespace BuiltInCertificateData
