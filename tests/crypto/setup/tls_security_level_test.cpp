#include "crypto/setup/tls_security_level.h"

#include <memory>

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "tests/crypto/test_pki.h"

namespace {

struct StoreContextFree {
  void operator()(X509_STORE_CTX* context) const noexcept { X509_STORE_CTX_free(context); }
};

// The level comes from the connection whose handshake the context verifies,
// as libssl hands a context to a verify callback; a context of no
// connection takes the level a new TLS client context gets.
TEST(TLSSecurityLevel, TheConnectionsElseTheLibrarysDefault) {
  test_pki::SetUpWithoutFips();
  SSL_CTX* probe = SSL_CTX_new(TLS_client_method());
  ASSERT_NE(probe, nullptr);
  const int libraryDefault = SSL_CTX_get_security_level(probe);
  SSL_CTX_free(probe);
  EXPECT_EQ(OpenSSL::DefaultTLSSecurityLevel(), libraryDefault);

  const std::unique_ptr<X509_STORE_CTX, StoreContextFree> context(X509_STORE_CTX_new());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(OpenSSL::TLSSecurityLevel(context.get()), libraryDefault);
  EXPECT_EQ(OpenSSL::TLSSecurityLevel(nullptr), libraryDefault);

  OpenSSL::SSLContextPtr tls(SSL_CTX_new(TLS_client_method()));
  ASSERT_FALSE(tls.IsEmpty());
  for (int level : {0, 1, 3, 5}) {
    SSL* connection = SSL_new(tls.Get());
    ASSERT_NE(connection, nullptr);
    SSL_set_security_level(connection, level);
    ASSERT_EQ(X509_STORE_CTX_set_ex_data(context.get(), SSL_get_ex_data_X509_STORE_CTX_idx(),
                                         connection),
              1);
    EXPECT_EQ(OpenSSL::TLSSecurityLevel(context.get()), level);
    X509_STORE_CTX_set_ex_data(context.get(), SSL_get_ex_data_X509_STORE_CTX_idx(), nullptr);
    SSL_free(connection);
  }
}

}  // namespace
