#include "crypto/openssl/openssl_error.h"

#include <string>

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pemerr.h>
#include <openssl/x509err.h>

#include "base/errors/exception_translators.h"
#include "crypto/openssl/crypto_exception_translators.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/openssl/openssl_holders.h"

namespace {

std::string TextOf(const OpenSSLError& error) { return error.what(); }

class OpenSSLErrorText : public ::testing::Test {
 protected:
  void SetUp() override { ERR_clear_error(); }
  void TearDown() override { ERR_clear_error(); }
};

TEST_F(OpenSSLErrorText, EmptyQueueGivesTheTypeName) {
  NewBIOFailed error;
  EXPECT_EQ(TextOf(error), "class NewBIOFailed");
  EXPECT_EQ(std::string(error.Message().begin(), error.Message().end()), "class NewBIOFailed");
}

TEST_F(OpenSSLErrorText, QueuedReasonsAreJoinedAndTheQueueEmptied) {
  PEMReadX509Failed error;
  ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  ERR_raise(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE);
  EXPECT_EQ(TextOf(error), "no start line; cert already in hash table (class PEMReadX509Failed)");
  EXPECT_EQ(ERR_peek_error(), 0UL);
}

TEST_F(OpenSSLErrorText, CodeWithoutReasonTextIsWrittenInDecimal) {
  const int library = ERR_get_next_error_library();
  ERR_raise(library, 77);
  const unsigned long code = ERR_peek_error();
  NewBIOFailed error;
  EXPECT_EQ(TextOf(error), "Error reason string is null, code = " + std::to_string(code) +
                               ".\n (class NewBIOFailed)");
}

TEST_F(OpenSSLErrorText, TextIsMadeOnceAndKept) {
  FlushBIOFailed error;
  ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  const char* first = error.what();
  ERR_raise(ERR_LIB_PEM, PEM_R_BAD_END_LINE);
  EXPECT_EQ(error.what(), first);
  EXPECT_EQ(TextOf(error), "no start line (class FlushBIOFailed)");
  EXPECT_NE(ERR_peek_error(), 0UL) << "the second call must not touch the queue";
}

TEST_F(OpenSSLErrorText, CopiesCarryAMadeTextOrLeaveTheQueueToTheFirstAsker) {
  ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  BIOWriteFailed made;
  made.what();
  const BIOWriteFailed copyOfMade(made);
  EXPECT_EQ(TextOf(copyOfMade), "no start line (class BIOWriteFailed)");

  BIOWriteFailed unmade;
  const BIOWriteFailed copyOfUnmade(unmade);
  ERR_raise(ERR_LIB_PEM, PEM_R_BAD_END_LINE);
  EXPECT_EQ(TextOf(copyOfUnmade), "bad end line (class BIOWriteFailed)");
  EXPECT_EQ(TextOf(unmade), "class BIOWriteFailed");
}

TEST_F(OpenSSLErrorText, BoxedSignatureFailureKeepsClassAndText) {
  RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());
  std::unique_ptr<CaughtException> box;
  try {
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
    PKCS7SignatureVerifyFailed failure;
    failure.what();
    throw failure;
  } catch (...) {
    box = CaptureCurrentException();
  }
  try {
    box->Rethrow();
    FAIL() << "Rethrow returned";
  } catch (const PKCS7SignatureVerifyFailed& rethrown) {
    EXPECT_EQ(TextOf(rethrown), "no start line (class PKCS7SignatureVerifyFailed)");
  }
}

TEST(OpenSSLHolders, EmptyHoldersFreeNothingAndMovesHandOver) {
  OpenSSL::X509Ptr empty;
  empty.Reset();
  OpenSSL::BIOPtr bio(BIO_new(BIO_s_mem()));
  OpenSSL::BIOPtr moved(std::move(bio));
  EXPECT_TRUE(bio.IsEmpty());
  EXPECT_FALSE(moved.IsEmpty());
  BIO* released = moved.Release();
  EXPECT_TRUE(moved.IsEmpty());
  OpenSSL::FreeBIO(released);
  OpenSSL::FreeBIO(nullptr);
}

}  // namespace
