/*
 * Tests the path from a multipart/signed message to its verified signers, one layer at a time. The
 * first tests feed a bare multipart body to SignatureSplitter and compare the content, the digest
 * input and the signature parts. The next put MessageMaker in front of MultipartSignedSplitter, so
 * the headers are read as well. The fixture then reads stored mastheads through SignedMessageMaker
 * and a PKCS7SignatureVerifier, and compares the computed digests with those inside the
 * signatures. Only the first two layers go through the chunking harness.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <openssl/pkcs7.h>

#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/ignore_receivers.h"
#include "crypto/mime/message_maker.h"
#include "crypto/mime/multipart_signed_splitter.h"
#include "crypto/mime/multipart_splitter.h"
#include "crypto/mime/not_a_signed_message.h"
#include "crypto/mime/read_message.h"
#include "crypto/mime/signature_splitter.h"
#include "crypto/mime/signed_message_maker.h"
#include "tests/crypto/mime/mime_events.h"
#include "tests/crypto/test_pki.h"

namespace {

using mime_test::Events;

// Collects the digest input and logs it at its end as one "Digest" event,
// so that it does not break the content's text into pieces.
class DigestInputLog : public DataReceiver {
 public:
  explicit DigestInputLog(mime_test::EventLog& log) : log_(log) {}
  void Begin() override { input_.clear(); }
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override {
    input_.append(begin, end);
  }
  // The event is logged even when the input is empty, as "Digest " with nothing after it.
  void End() override { log_.Add("Digest " + input_); }

 private:
  mime_test::EventLog& log_;
  std::string input_;
};

// A multipart/signed body split by SignatureSplitter: the content as
// "Content..." line events, the digest input as one "Digest" event, the
// later parts as "Sig..." line events.
class SplitterSubject : public mime_test::LineSubject {
 public:
  // The splitter gets pointers to three recorders that share one log, so the log also shows the
  // order between them: the digest ends after the content and before the first signature.
  SplitterSubject() : content_(log, "Content"), digest_(log), signatures_(log, "Sig") {
    splitter_.Bind(&content_, &digest_, &signatures_);
    parts_.Attach(&splitter_, "b");
  }
  LineReceiver& Stage() override { return parts_; }

 private:
  mime_test::RecordingLines content_;
  DigestInputLog digest_;
  mime_test::RecordingLines signatures_;
  SignatureSplitter splitter_;
  MultipartSplitter parts_;
};

// The digest input of the first part of a body.
std::string DigestInput(const Events& events) {
  std::string input;
  for (const std::string& event : events) {
    // "Digest " is 7 characters long, so substr(7) leaves the bare input. With no such event the
    // result is empty.
    if (event.rfind("Digest ", 0) == 0) input += event.substr(7);
  }
  return input;
}

TEST(SignatureSplitter, TheContentIsHashedWithCrLfLineEnds) {
  // "l1" starts at 5, after the first delimiter line, and "l2" ends at 11. The line break at 11 to
  // 13 is content and is hashed; the one at 13 to 15 belongs to the delimiter and is not.
  const std::string crlf = "--b\r\nl1\r\nl2\r\n\r\n--b\r\nsig\r\n--b--\r\n";
  Events events =
      mime_test::EventsInEveryChunking([] { return std::make_unique<SplitterSubject>(); }, crlf);
  EXPECT_EQ(events, (Events{"ContentBegin 5", "Content l1", "EndLine 7 9", "Content l2",
                            "EndLine 11 13", "ContentEnd 13", "Digest l1\r\nl2\r\n",
                            "SigBegin 20", "Sig sig", "SigEnd 23"}));
  // The line break before a delimiter belongs to it; the one before that is
  // content.
  EXPECT_EQ(DigestInput(events), "l1\r\nl2\r\n");

  // These rows compare the digest input alone, since shorter line ends shift the offsets. In the
  // mixed row, "l2" is followed by CR CR LF: the first CR ends the line, and the CR LF after it
  // belongs to the delimiter.
  const struct {
    const char* what;
    std::string body;
  } sameDigest[] = {
      {"LF line ends", "--b\nl1\nl2\n\n--b\nsig\n--b--\n"},
      {"CR line ends", "--b\rl1\rl2\r\r--b\rsig\r--b--\r"},
      {"mixed line ends", "--b\r\nl1\nl2\r\r\n--b\r\nsig\n--b--"},
  };
  for (const auto& row : sameDigest) {
    Events other = mime_test::EventsInEveryChunking(
        [] { return std::make_unique<SplitterSubject>(); }, row.body);
    EXPECT_EQ(DigestInput(other), "l1\r\nl2\r\n") << row.what;
  }
}

// The one "Digest c" event shows that later parts do not reach the digest receiver. The content
// has no line break of its own, so none is hashed.
TEST(SignatureSplitter, EveryLaterPartGoesToTheSignatureReceiver) {
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<SplitterSubject>(); }, "--b\nc\n--b\ns1\n--b\ns2\n--b--");
  EXPECT_EQ(events, (Events{"ContentBegin 4", "Content c", "ContentEnd 5", "Digest c",
                            "SigBegin 10", "Sig s1", "SigEnd 12",
                            "SigBegin 17", "Sig s2", "SigEnd 19"}));
}

// Records what MultipartSignedSplitter hands over: "Begin", "Content" with
// the micalg NIDs, the content's lines, "Signature" and its lines, "End".
class RecordingSignedParts : public MultipartSignedReceiver {
 public:
  explicit RecordingSignedParts(mime_test::EventLog& log)
      : log_(log), content_(log, "Content"), signature_(log, "Sig") {}
  void Begin() override { log_.Add("Begin"); }
  LineReceiver& Content(DigestNIDSet micalg) override {
    std::string nids = "Content";
    // The NIDs appear in the order in which the set yields them, so the expected text "Content 672
    // 673" depends on that order.
    for (int nid : micalg) nids += " " + std::to_string(nid);
    log_.Add(nids);
    return content_;
  }
  // Called once for each part after the content. The "Signature" event marks each call, although
  // the same recorder is returned.
  LineReceiver& Signature() override {
    log_.Add("Signature");
    return signature_;
  }
  void End() override { log_.Add("End"); }

 private:
  mime_test::EventLog& log_;
  mime_test::RecordingLines content_;
  mime_test::RecordingLines signature_;
};

class SignedSplitterSubject : public mime_test::LineSubject {
 public:
  SignedSplitterSubject() : parts_(log) {
    splitter_.SetReceiver(&parts_);
    message_.SetReceiver(&splitter_);
  }
  // The input is a whole message with its headers, so offsets count from the first header byte and
  // not from the start of the body.
  LineReceiver& Stage() override { return message_; }

 private:
  RecordingSignedParts parts_;
  MultipartSignedSplitter splitter_;
  MessageMaker message_;
};

TEST(MultipartSignedSplitter, SplitsContentAndSignaturesWithoutDigests) {
  const std::string message =
      "Content-Type: multipart/signed; micalg=\"sha-256,SHA384\"; boundary=b\r\n"
      "Subject: ignored\r\n\r\npreamble\r\n--b\r\nc\r\n--b\r\ns1\r\n--b\r\ns2\r\n--b--\r\n";
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<SignedSplitterSubject>(); }, message);
  EXPECT_EQ(events,
            (Events{"Begin", "Content 672 673", "ContentBegin 104", "Content c",
                    "ContentEnd 105", "Signature", "SigBegin 112", "Sig s1", "SigEnd 114",
                    "Signature", "SigBegin 121", "Sig s2", "SigEnd 123", "End"}));
}

// No event may be logged, not even "Begin". For the empty message the cut runs make no Receive
// call at all, so the exception has to come out of End.
TEST(MultipartSignedSplitter, AnotherMediaTypeIsNotASignedMessage) {
  for (const char* message : {"Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nc\r\n",
                              "Subject: no content type\r\n\r\nbody\r\n", ""}) {
    std::string failure;
    Events events = mime_test::EventsInEveryChunking(
        [] { return std::make_unique<SignedSplitterSubject>(); }, message, &failure);
    EXPECT_EQ(failure, "class NotASignedMessage") << message;
    EXPECT_TRUE(events.empty()) << message;
  }
}

// The generated mastheads, read through SignedMessageMaker.
class SignedMessageMakerTest : public ::testing::Test {
 protected:
  // Runs before each test, but after verifier and maker have been constructed as members of the
  // fixture.
  void SetUp() override { test_pki::SetUpWithoutFips(); }

  static std::string Masthead(const std::string& name) {
    return test_pki::ReadFile(test_pki::Path("mastheads/" + name));
  }

  // Reads the message; the verifier holds its signatures and verified
  // signers, the maker its digests.
  void Read(const std::string& text) {
    ConstDataReader reader{UTextRange<UTF8>(std::string_view(text))};
    // The content itself is discarded; the tests look at the digests and signers. Binding is
    // repeated for each message because one test reads several through the same maker and
    // verifier.
    maker.Bind(&IgnoreLineReceiver::Instance(), &verifier);
    ReadMessage(reader, maker);
  }

  // Declared before maker, so it is destroyed after the maker that was given its address.
  PKCS7SignatureVerifier verifier;
  SignedMessageMaker maker;
};

// The messageDigest signed attribute of a signer.
std::string MessageDigestOf(PKCS7_SIGNER_INFO* signer) {
  ASN1_OCTET_STRING* digest = PKCS7_digest_from_attributes(PKCS7_get_signed_attributes(signer));
  // A missing attribute gives a text that no digest equals, so the comparison fails readably
  // instead of following a null pointer. The copy below goes by length because a digest may
  // contain zero bytes.
  if (digest == nullptr) return "none";
  return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(digest)),
                     static_cast<std::size_t>(ASN1_STRING_length(digest)));
}

TEST_F(SignedMessageMakerTest, TheDigestIsTheSignaturesMessageDigest) {
  const struct {
    const char* file;
    std::vector<int> nids;  // one verified signer per digest
  } rows[] = {
      {"good-sha256.tkzp", {672}},
      {"good-lf.tkzp", {672}},  // LF line ends hash as CR LF
      {"good-sha384.tkzp", {673}},
      {"two-signatures.tkzp", {672, 673}},  // a third part is one more signature
      {"crl.tkzp", {672}},
  };
  for (const auto& row : rows) {
    Read(Masthead(row.file));
    // Must stop the test on a mismatch, since the loop below indexes the signers by the expected
    // count. It also shows that results are replaced with each message: the last row expects one
    // signer right after a row with two.
    ASSERT_EQ(verifier.VerifiedSigners().size(), row.nids.size()) << row.file;
    for (std::size_t i = 0; i != row.nids.size(); ++i) {
      const VerifiedSigner& signer = verifier.VerifiedSigners()[i];
      // Signers and digests are paired by position: in the row with two signatures, signer 0 must
      // match digest 672 and signer 1 digest 673.
      OpenSSLHashReceiver* digest = maker.Digests().Find(row.nids[i]);
      ASSERT_NE(digest, nullptr) << row.file;
      const OpenSSLHashValue& value = digest->Value();
      EXPECT_EQ(MessageDigestOf(signer.signerInfo),
                std::string(value.begin(), value.end()))
          << row.file << " " << row.nids[i];
    }
  }
}

TEST_F(SignedMessageMakerTest, SignersThatCannotVerify) {
  std::string good = Masthead("good-sha256.tkzp");
  std::string asText = good;
  // The searched text is exactly 30 characters with its semicolon, so a quoted parameter of the
  // same value, followed by a quote, would not match. If the text is absent, find returns npos and
  // replace throws, which fails the test.
  asText.replace(asText.find("application/x-pkcs7-signature;"), 30, "text/plain;");
  const struct {
    const char* what;
    std::string text;
  } rows[] = {
      {"a tampered body", Masthead("tampered.tkzp")},
      {"micalg names another digest", Masthead("micalg-other.tkzp")},
      {"no micalg: no digest is computed", Masthead("no-micalg.tkzp")},
      {"the signature part is text/plain", asText},
  };
  for (const auto& row : rows) {
    Read(row.text);
    // Reading is expected to finish without an exception; a signature that does not verify shows
    // only as an empty list of signers.
    EXPECT_TRUE(verifier.VerifiedSigners().empty()) << row.what;
  }
  // Read again because the loop ended with another message, and the maker holds the digests of the
  // last one it read.
  Read(Masthead("no-micalg.tkzp"));
  EXPECT_TRUE(maker.Digests().NIDs().empty());
}

TEST_F(SignedMessageMakerTest, AnotherMediaTypeIsNotASignedMessage) {
  const struct {
    const char* what;
    std::string text;
  } rows[] = {
      {"the masthead entity without a signature", Masthead("not-signed.tkzp")},
      {"multipart/mixed", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nx\r\n--b--\r\n"},
  };
  for (const auto& row : rows) {
    try {
      Read(row.text);
      // Reached only if Read returns normally. An exception of another type is not caught here and
      // fails the test. The second row also reuses the maker after an exception has left it.
      ADD_FAILURE() << row.what << ": no exception";
    } catch (const NotASignedMessage& error) {
      EXPECT_STREQ(error.what(), "class NotASignedMessage") << row.what;
    }
  }
}

}  // namespace
