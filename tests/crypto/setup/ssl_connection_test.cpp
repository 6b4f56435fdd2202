// The TLS context and connection wrappers: what they make, and what they
// throw when OpenSSL refuses.
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <openssl/err.h>

#include "crypto/openssl/openssl_errors.h"
#include "crypto/setup/ssl_connection.h"

TEST(SSLConnection, MakesAContextAndAConnectionOnASocket) {
  OpenSSL::SSLContextPtr context;
  OpenSSL::NewSSLContext(context, TLS_client_method());
  ASSERT_FALSE(context.IsEmpty());
  const OpenSSL::SSLPtr connection = OpenSSL::NewSSL(context.Get());
  ASSERT_FALSE(connection.IsEmpty());
  // No handshake runs, so one end of a local socket pair is enough to give the connection a real
  // descriptor.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(OpenSSL::SetSSLSocket(connection.Get(), pair[0]), 1);
  EXPECT_EQ(SSL_get_fd(connection.Get()), pair[0]);
  close(pair[0]);
  close(pair[1]);
}

TEST(SSLConnection, RefusalsThrowTheirClassesWithOpenSSLsReason) {
  // OpenSSL's error queue belongs to the thread; an entry left by earlier calls could otherwise be
  // reported as the reason.
  ERR_clear_error();
  OpenSSL::SSLContextPtr context;
  try {
    OpenSSL::NewSSLContext(context, nullptr);
    FAIL() << "a context without a method";
  } catch (const OpenSSLError& error) {
    // The catch also accepts classes derived from OpenSSLError, so the type name pins down which
    // one was thrown.
    EXPECT_STREQ(error.TypeName(), "class OpenSSLError");
    EXPECT_NE(std::string(error.what()).find("(class OpenSSLError)"), std::string::npos) << error.what();
  }
  // The refused call must leave the holder empty.
  EXPECT_TRUE(context.IsEmpty());
  try {
    OpenSSL::NewSSL(nullptr);
    FAIL() << "a connection without a context";
  } catch (const SSL_new_Failed& error) {
    // Only the class name is matched, since OpenSSL's reason text can vary.
    EXPECT_NE(std::string(error.what()).find("(class SSL_new_Failed)"), std::string::npos) << error.what();
  }
}
