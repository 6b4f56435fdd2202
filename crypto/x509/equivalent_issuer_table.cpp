/*
 * Decodes the built-in base64 texts to DER, parses them as certificates and serves them as pairs
 * from one table. A function-local static holds the table, so later calls return the same object
 * without decoding again.
 */
#include "crypto/x509/equivalent_issuer_table.h"

#include <cstdint>
#include <string_view>

#include "base/codecs/base64_decoder.h"
#include "crypto/x509/built_in_certificate_data.h"
#include "crypto/x509/x509_certificate.h"

namespace SiteCertificate {
namespace {

OpenSSL::X509Ptr CertificateFromBase64(std::string_view text) {
  // Base64 turns four characters into at most three bytes, so a buffer as long as the text is
  // large enough.
  std::vector<std::uint8_t> der(text.size());
  Base64Decoder decoder;
  ConstByteCursor in{reinterpret_cast<const std::uint8_t*>(text.data()),
                     reinterpret_cast<const std::uint8_t*>(text.data() + text.size())};
  ByteCursor out{der.data(), der.data() + der.size()};
  decoder.Filter(in, out);
  OpenSSL::X509Ptr certificate;
  OpenSSL::X509FromDER(certificate, der.data(), out.position);
  return certificate;
}

std::vector<EquivalentIssuerPair> BuildTable() {
  const auto texts = BuiltInCertificateData::EquivalentIssuerCertificates();
  std::vector<EquivalentIssuerPair> table;
  // Neighbouring texts form a pair, 0 with 1 and 2 with 3; with an odd count the last is left out,
  // so five texts give two pairs.
  for (std::size_t i = 0; i + 1 < texts.size(); i += 2) {
    EquivalentIssuerPair pair;
    pair.first = CertificateFromBase64(texts[i]);
    pair.second = CertificateFromBase64(texts[i + 1]);
    table.push_back(std::move(pair));
  }
  return table;
}

}  // namespace

const std::vector<EquivalentIssuerPair>& EquivalentIssuerTable() {
  static const std::vector<EquivalentIssuerPair> table = BuildTable();
  return table;
}

}  // namespace SiteCertificate
