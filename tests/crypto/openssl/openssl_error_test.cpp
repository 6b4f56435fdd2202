/*
 * Pins down how OpenSSLError classes turn OpenSSL's per-thread error queue into text, and how the
 * guards and holders around that queue behave. An exception takes the queued codes when it is made
 * and leaves the queue empty; its text lists their reasons, oldest first, and then the class name.
 * ErrorQueueScope drops what was queued since it was opened, while ErrorQueueAside hides the
 * earlier codes until it ends. The tests raise codes by hand, so the order of raising, making an
 * exception and leaving a block is what each one is about.
 */
#include "crypto/openssl/openssl_error.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pemerr.h>
#include <openssl/x509err.h>

#include "base/errors/exception_translators.h"
#include "crypto/openssl/crypto_exception_translators.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/openssl/openssl_holders.h"
#include "crypto/openssl/openssl_error_queue.h"

namespace {

std::string TextOf(const OpenSSLError& error) { return error.what(); }

// The queue belongs to the thread and outlives a test, so it is cleared on both sides: a code left
// behind would turn up in the text of the next exception made.
class OpenSSLErrorText : public ::testing::Test {
 protected:
  void SetUp() override { ERR_clear_error(); }
  void TearDown() override { ERR_clear_error(); }
};

TEST_F(OpenSSLErrorText, EmptyQueueGivesTheTypeName) {
  NewBIOFailed error;
  // With no reason to give, the class name stands alone, without the parentheses it has after a
  // reason.
  EXPECT_EQ(TextOf(error), "class NewBIOFailed");
  EXPECT_EQ(std::string(error.Message().begin(), error.Message().end()), "class NewBIOFailed");
}

// The failure's codes are taken when the exception is made: caught without
// a look at its text, it leaves nothing queued for a later failure.
TEST_F(OpenSSLErrorText, QueuedReasonsAreTakenWhenMadeAndJoined) {
  ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  ERR_raise(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE);
  PEMReadX509Failed error;
  EXPECT_EQ(ERR_peek_error(), 0UL);
  ERR_raise(ERR_LIB_PEM, PEM_R_BAD_END_LINE);  // a later failure's
  EXPECT_EQ(TextOf(error), "no start line; cert already in hash table (class PEMReadX509Failed)");
  // The code raised after error was made goes to this exception alone.
  EXPECT_EQ(TextOf(NewBIOFailed()), "bad end line (class NewBIOFailed)");
}

TEST_F(OpenSSLErrorText, CodeWithoutReasonTextIsWrittenInDecimal) {
  // A library number just handed out has no reason strings loaded, so no text can be found for
  // reason 77.
  const int library = ERR_get_next_error_library();
  ERR_raise(library, 77);
  // The packed code holds library and reason together, so the decimal number expected is the whole
  // of it and not 77. Peeking leaves the code queued for the exception to take.
  const unsigned long code = ERR_peek_error();
  const NewBIOFailed error;
  EXPECT_EQ(TextOf(error), "Error reason string is null, code = " + std::to_string(code) +
                               ".\n (class NewBIOFailed)");
}

TEST_F(OpenSSLErrorText, TextIsMadeOnceAndKept) {
  ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  const FlushBIOFailed error;
  const char* first = error.what();
  ERR_raise(ERR_LIB_PEM, PEM_R_BAD_END_LINE);
  // Compares pointers: a text made anew could leave a caller with a dangling result from the first
  // call.
  EXPECT_EQ(error.what(), first);
  EXPECT_EQ(TextOf(error), "no start line (class FlushBIOFailed)");
  EXPECT_NE(ERR_peek_error(), 0UL) << "asking for the text must not touch the queue";
}

TEST_F(OpenSSLErrorText, CopiesCarryTheCodesAndAMadeText) {
  ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  BIOWriteFailed made;
  // Called for its effect: the text exists before the copy is made. The second half of the test
  // copies an exception nobody has asked yet.
  made.what();
  const BIOWriteFailed copyOfMade(made);
  EXPECT_EQ(TextOf(copyOfMade), "no start line (class BIOWriteFailed)");

  ERR_raise(ERR_LIB_PEM, PEM_R_BAD_END_LINE);
  const BIOWriteFailed unmade;
  const BIOWriteFailed copyOfUnmade(unmade);
  EXPECT_EQ(TextOf(copyOfUnmade), "bad end line (class BIOWriteFailed)");
  // Asked after its copy: making the text of one must not use up the codes of the other.
  EXPECT_EQ(TextOf(unmade), "bad end line (class BIOWriteFailed)");
}

TEST_F(OpenSSLErrorText, BoxedSignatureFailureKeepsClassAndText) {
  // The translators have to be in place before the exception is captured below.
  RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());
  std::unique_ptr<CaughtException> box;
  try {
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
    throw PKCS7SignatureVerifyFailed();
  } catch (...) {
    // The box outlives this handler, where the thrown object ends, so it has to carry the class
    // and the text by itself.
    box = CaptureCurrentException();
  }
  try {
    box->Rethrow();
    FAIL() << "Rethrow returned";
  } catch (const PKCS7SignatureVerifyFailed& rethrown) {
    EXPECT_EQ(TextOf(rethrown), "no start line (class PKCS7SignatureVerifyFailed)");
  }
}

// A scope drops what OpenSSL queued inside it and keeps what was queued
// before, nested or not; an exception made inside takes everything.
TEST_F(OpenSSLErrorText, AScopeLeavesTheQueueAsItFoundIt) {
  {
    const OpenSSL::ErrorQueueScope scope;
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  }
  EXPECT_EQ(ERR_peek_error(), 0UL);

  ERR_raise(ERR_LIB_PEM, PEM_R_BAD_END_LINE);
  const unsigned long before = ERR_peek_last_error();
  {
    const OpenSSL::ErrorQueueScope outer;
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
    {
      const OpenSSL::ErrorQueueScope inner;
      ERR_raise(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE);
    }
    // The inner scope has dropped its own code only, so the newest is again the one raised between
    // the two scopes.
    EXPECT_EQ(ERR_GET_REASON(ERR_peek_last_error()), PEM_R_NO_START_LINE);
  }
  EXPECT_EQ(ERR_peek_last_error(), before);
  // Taking this one code empties the queue: it was kept once, with nothing beside it.
  EXPECT_EQ(ERR_get_error(), before);
  EXPECT_EQ(ERR_peek_error(), 0UL);

  ERR_raise(ERR_LIB_PEM, PEM_R_BAD_END_LINE);
  {
    const OpenSSL::ErrorQueueScope scope;
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
    // The exception takes the code from before the scope too, and the scope's mark goes with it.
    // The scope must still drop what is raised afterwards and must not bring the taken code back.
    EXPECT_EQ(TextOf(NewBIOFailed()), "bad end line; no start line (class NewBIOFailed)");
    ERR_raise(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE);
  }
  EXPECT_EQ(ERR_peek_error(), 0UL);
}

// Inside an aside the queue holds only what is queued there; at its end
// that is dropped and the earlier codes come back, in order, with their
// texts, and a scope opened before still finds its mark.
TEST_F(OpenSSLErrorText, AnAsideKeepsEarlierCodesOutOfSight) {
  ERR_raise(ERR_LIB_SYS, EMFILE);
  // The second code carries a text of its own, so that both the order and the attached data can be
  // checked after the aside.
  ERR_raise_data(ERR_LIB_PEM, PEM_R_BAD_END_LINE, "in %s", "ca.pem");
  const unsigned long system = ERR_peek_error();
  const unsigned long pem = ERR_peek_last_error();
  {
    const OpenSSL::ErrorQueueScope scope;
    {
      const OpenSSL::ErrorQueueAside aside;
      EXPECT_EQ(ERR_peek_error(), 0UL);
      ERR_raise(ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE);
      // One code is taken inside the aside; the next is left queued, for the aside's end to drop.
      EXPECT_EQ(ERR_get_error(), ERR_PACK(ERR_LIB_X509, 0, X509_R_CERT_ALREADY_IN_HASH_TABLE));
      ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
    }
    EXPECT_EQ(ERR_peek_last_error(), pem);
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);  // dropped by the scope, down to its mark
  }
  const char* data = nullptr;
  int flags = 0;
  EXPECT_EQ(ERR_get_error(), system);
  // The formatted text must come back with its code, and with the flag that marks the data as a
  // readable string.
  EXPECT_EQ(ERR_get_error_all(nullptr, nullptr, nullptr, &data, &flags), pem);
  EXPECT_STREQ(data, "in ca.pem");
  EXPECT_NE(flags & ERR_TXT_STRING, 0);
  EXPECT_EQ(ERR_peek_error(), 0UL);

  {
    const OpenSSL::ErrorQueueAside aside;  // nothing before: nothing after
    ERR_raise(ERR_LIB_PEM, PEM_R_NO_START_LINE);
  }
  EXPECT_EQ(ERR_peek_error(), 0UL);
}

TEST(OpenSSLHolders, EmptyHoldersFreeNothingAndMovesHandOver) {
  OpenSSL::X509Ptr empty;
  empty.Reset();
  OpenSSL::BIOPtr bio(BIO_new(BIO_s_mem()));
  OpenSSL::BIOPtr moved(std::move(bio));
  // The source of a move must end up empty, or both holders would free the same BIO.
  EXPECT_TRUE(bio.IsEmpty());
  EXPECT_FALSE(moved.IsEmpty());
  BIO* released = moved.Release();
  EXPECT_TRUE(moved.IsEmpty());
  // After Release the test owns the BIO and has to free it itself.
  OpenSSL::FreeBIO(released);
  OpenSSL::FreeBIO(nullptr);
}

}  // namespace
