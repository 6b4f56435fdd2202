// The test PKI that tests/pki/make-test-pki made in the build tree, and the
// crypto set-up in mode 0 that the certificate readers need.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "crypto/setup/crypto_setup.h"
#include "crypto/x509/x509_certificate.h"

namespace test_pki {

inline std::string Path(const std::string& relative) {
  return std::string(OXL_TEST_PKI_DIR) + "/" + relative;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Sets OpenSSL up without FIPS, as the program does when nothing asks for it.
inline void SetUpWithoutFips() { SetUpCrypto(0, nullptr, false); }

inline OpenSSL::X509Ptr Certificate(const std::string& relative) {
  SetUpWithoutFips();
  OpenSSL::X509Ptr certificate;
  OpenSSL::ReadPEMCertificateFile(certificate,
                                  FileLocation(UTextRange<UTF8>(std::string_view(Path(relative)))));
  return certificate;
}

}  // namespace test_pki
