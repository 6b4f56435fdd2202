/*
 * Checks how a Content-Type value becomes a media code and a few kept parameters, and how bad
 * values fail. ContentTypeSubject joins the field parser and the receiver into one input for bytes
 * and logs a single line once the value has ended. Summary runs such subjects over the different
 * ways to cut a value into chunks and returns that line, or reports the failure through its second
 * argument. The last tests call Reset and the code tables directly, without any parsing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "crypto/mime/content_type_receiver.h"
#include "crypto/mime/media_codes.h"
#include "crypto/mime/structured_field_maker.h"
#include "tests/crypto/mime/mime_events.h"

namespace {

using mime_test::Events;

// Feeds a Content-Type value through a StructuredFieldMaker into a
// ContentTypeReceiver and logs what the receiver holds at the end.
class ContentTypeSubject : public mime_test::Subject, private DataReceiver {
 public:
  ContentTypeSubject() { maker_.SetReceiver(&contentType_); }
  // Hands out the subject and not maker_, so that End below can log after the maker has finished.
  DataReceiver& Input() override { return *this; }

 private:
  void Begin() override { maker_.Begin(); }
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override {
    maker_.Receive(begin, end);
  }
  void End() override {
    // The maker has to end first: until then the value is not complete, and the receiver could
    // still lack its last parameter.
    maker_.End();
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", contentType_.MediaCode());
    log.Add(std::string(code) + " boundary=" + std::string(contentType_.Boundary()) +
            " type=" + std::string(contentType_.TypeParameter()) +
            " charset=" + std::string(contentType_.Charset()) +
            " protocol=" + std::string(contentType_.Protocol()) + Micalg());
  }

  // Gives an empty string when there are no digests, so that rows without micalg need no suffix.
  // The numbers come in the receiver's order, not in that of the text: "sha-384, SHA256,bogus"
  // gives 672 673, and the unknown name is left out.
  std::string Micalg() const {
    std::string names;
    for (int nid : contentType_.Micalg()) names += " " + std::to_string(nid);
    return names.empty() ? names : " micalg" + names;
  }

  // Declared before maker_ so that it is destroyed after it, since maker_ is given a pointer to
  // it.
  ContentTypeReceiver contentType_;
  StructuredFieldMaker maker_;
};

std::string Summary(const std::string& value, std::string* failure = nullptr) {
  // A factory is passed because each run needs a subject with no state from an earlier one.
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<ContentTypeSubject>(); }, value, failure);
  // The subject logs only at its end, so the summary is the last event. The check is needed
  // because back() on an empty list is undefined.
  return events.empty() ? std::string() : events.back();
}

TEST(ContentTypeReceiver, Values) {
  // The lengths lie around the limits: type and protocol are cut at 80 bytes and the charset at
  // 40, so 90 and 50 are too long. A boundary of 994 bytes comes back whole, while 1200 bytes come
  // back as 995. The long charset is upper-case and its expected form lower-case, because the
  // charset is lower-cased; the type parameter keeps its case.
  const std::string b80(80, 'b'), b90(90, 'b'), c50(50, 'C'), c40(40, 'c');
  const std::string b994(994, 'b'), b995(995, 'b'), b1200(1200, 'b');
  struct Row {
    std::string value;
    std::string summary;
  } rows[] = {
      // Type, subtype and parameter names in any case; the boundary keeps its case.
      {"Multipart/Signed; Boundary=\"AbC\"; micalg=sha-256; "
       "PROTOCOL=\"application/x-pkcs7-signature\"",
       "0x500B boundary=AbC type= charset= protocol=application/x-pkcs7-signature micalg 672"},
      {"multipart/signed; micalg=\"sha-384, SHA256,bogus\"; boundary=b",
       "0x500B boundary=b type= charset= protocol= micalg 672 673"},
      {"multipart/signed; boundary=AbC", "0x500B boundary=AbC type= charset= protocol="},
      {"multipart/related; type=\"Application/x-Quandle-Site-Masthead\"; boundary=x",
       "0x5009 boundary=x type=Application/x-Quandle-Site-Masthead charset= protocol="},
      {"text/plain; charset=\"UTF-8\"", "0x0000 boundary= type= charset=utf-8 protocol="},
      {"image/x-bmp", "0x1006 boundary= type= charset= protocol="},
      {"application/x-pkcs7-signature", "0x4018 boundary= type= charset= protocol="},
      {"application/pkcs7-signature (a comment)", "0x4018 boundary= type= charset= protocol="},
      {"message/rfc822", "0x6000 boundary= type= charset= protocol="},
      {"text/unknown", "0x0007 boundary= type= charset= protocol="},
      {"font/woff", "0x7000 boundary= type= charset= protocol="},
      // Without a slash the code stays at the one the field started with.
      {"multipart", "0x0000 boundary= type= charset= protocol="},
      {"", "0x0000 boundary= type= charset= protocol="},
      {"text/plain; other=x; charset=a", "0x0000 boundary= type= charset=a protocol="},
      // Over-long values are cut at their buffers.
      {"multipart/related; type=" + b90, "0x5009 boundary= type=" + b80 + " charset= protocol="},
      {"multipart/mixed; protocol=" + b90, "0x5000 boundary= type= charset= protocol=" + b80},
      // The boundary is kept whole up to the longest the multipart stages
      // take, and cut one byte beyond, so that they see it is too long.
      {"multipart/mixed; boundary=" + b90, "0x5000 boundary=" + b90 + " type= charset= protocol="},
      {"multipart/mixed; boundary=" + b994, "0x5000 boundary=" + b994 + " type= charset= protocol="},
      {"multipart/mixed; boundary=" + b1200,
       "0x5000 boundary=" + b995 + " type= charset= protocol="},
      {"text/plain; charset=" + c50, "0x0000 boundary= type= charset=" + c40 + " protocol="},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Summary(row.value), row.summary) << row.value;
  }
}

// A comma is accepted inside a quoted value, as in the micalg list above, but not between bare
// tokens. So "text/plain; a=b, c" fails although its type and first parameter are well formed.
TEST(ContentTypeReceiver, TokensAfterOtherDelimitersAreInvalid) {
  for (std::string value :
       {"text,plain", "text/plain, html", "text/plain; a=b, c", "text@plain", "text/plain\x01"}) {
    std::string failure;
    Summary(value, &failure);
    EXPECT_EQ(failure, "class InvalidMIMEData") << value;
  }
}

// A micalg name beyond what the digest-name reader holds is the one value
// that is an error rather than cut.
TEST(ContentTypeReceiver, AnOverlongMicalgNameOverflows) {
  std::string failure;
  // The name is 21 characters long and made of valid digest letters, so only its length can be the
  // reason for the failure.
  Summary("multipart/signed; micalg=sha256sha256sha256sha", &failure);
  EXPECT_EQ(failure, "class DataOverflow");
}

TEST(ContentTypeReceiver, ResetTakesTheDefaultCode) {
  ContentTypeReceiver contentType;
  contentType.Reset(kMediaMultipartSigned);
  // The code holds the type in its top hex digit and the subtype below it: 0x500B is type 5 with
  // subtype 0x00B, which is why Type() gives 5.
  EXPECT_EQ(contentType.MediaCode(), 0x500B);
  EXPECT_EQ(contentType.Type(), 5);
}

// Subtypes that are not in a table get a catch-all code of their type, such as 0x0007 for text and
// 0x500E for multipart. The lookup is case-sensitive, so "Signed" ends up at 0x500E and not at
// 0x500B.
TEST(MediaCodes, Tables) {
  struct Row {
    int type;
    const char* subtype;
    int code;
  } rows[] = {
      {0, "plain", 0x0000},
      {0, "rtf", 0x0006},
      {0, "zzz", 0x0007},
      {1, "x-bmp", 0x1006},
      {1, "jpeg", 0x1000},
      {1, "", 0x1007},
      {2, "x-midi", 0x2004},
      {2, "basic", 0x2000},
      {2, "mp3", 0x2005},
      {3, "x-mpeg", 0x3000},
      {3, "mpeg", 0x3000},
      {3, "x-msvideo", 0x3002},
      {3, "webm", 0x3003},
      {4, "octet-stream", 0x4000},
      {4, "x-hqx", 0x400C},
      {4, "vnd.ms-excel", 0x4019},
      {4, "x-quillon-zxastinstructions", 0x402F},
      {4, "x-x509-user-cert", 0x402E},
      {4, "json", 0x4030},
      {5, "related", 0x5009},
      {5, "signed", 0x500B},
      {5, "x-directory2", 0x500D},
      {5, "Signed", 0x500E},
      {6, "rfc822", 0x6000},
      {6, "delivery-status", 0x6005},
      {6, "global", 0x6006},
      {7, "anything", 0x7000},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MediaSubtypeCode(row.type, row.subtype), row.code) << row.type << "/" << row.subtype;
  }
  // 7 stands for a type that is not in the table, the empty one included, and leads to codes such
  // as 0x7000 for font/woff.
  EXPECT_EQ(MediaTypeCode("application"), 4);
  EXPECT_EQ(MediaTypeCode("message"), 6);
  EXPECT_EQ(MediaTypeCode("Text"), 7);  // the callers lower-case first
  EXPECT_EQ(MediaTypeCode(""), 7);
}

}  // namespace
