#include "crypto/masthead/masthead_maker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/numerals/overflow_checks.h"
#include "crypto/masthead/masthead_part_locator.h"
#include "crypto/masthead/nested_entity_stacks.h"
#include "crypto/mime/message_maker.h"
#include "crypto/mime/multipart_signed_receiver.h"
#include "crypto/mime/multipart_signed_splitter.h"
#include "tests/crypto/mime/mime_events.h"

namespace {

using mime_test::Events;

// Records the masthead headers: "Headers" when an entity begins, "Field
// name" and the value as "Value text".
class RecordingHeaders : public MastheadHeaderReceiver {
 public:
  explicit RecordingHeaders(mime_test::EventLog& log) : log_(log), value_(log, "Value") {}
  void Begin() override { log_.Add("Headers"); }
  DataReceiver& HeaderField(std::uint64_t, std::string_view name) override {
    log_.Add("Field " + std::string(name));
    return value_;
  }

 private:
  mime_test::EventLog& log_;
  mime_test::RecordingData value_;
};

// Passes the message on and, at its end, logs the part ranges as
// "Ranges image unnamed operators certificate", each "begin-end".
class RangeLogger : public LineReceiver {
 public:
  RangeLogger(LineReceiver& next, const MastheadPartRanges& ranges, mime_test::EventLog& log)
      : next_(next), ranges_(ranges), log_(log) {}
  void Begin(std::uint64_t offset) override { next_.Begin(offset); }
  void Receive(const char* begin, const char* end) override { next_.Receive(begin, end); }
  void EndLine(std::uint64_t from, std::uint64_t to) override { next_.EndLine(from, to); }
  void End(std::uint64_t total) override {
    next_.End(total);
    std::string text = "Ranges";
    for (const MastheadPartRange& r : ranges_.ranges) {
      text += " " + std::to_string(r.begin) + "-" + std::to_string(r.end);
    }
    log_.Add(text);
  }

 private:
  LineReceiver& next_;
  const MastheadPartRanges& ranges_;
  mime_test::EventLog& log_;
};

// The unverified road: a multipart/signed message whose signatures are
// ignored, its content read by MastheadMaker with a part locator.
class MastheadSubject : public mime_test::LineSubject {
 public:
  MastheadSubject()
      : headers_(log), ignorer_(&content_), logger_(message_, ranges_, log) {
    locator_.Bind(&ranges_);
    partEntities_.SetReceiver(&locator_);
    masthead_.Bind(&headers_, &partEntities_);
    content_.SetReceiver(&masthead_);
    splitter_.SetReceiver(&ignorer_);
    message_.SetReceiver(&splitter_);
  }
  LineReceiver& Stage() override { return logger_; }

 private:
  RecordingHeaders headers_;
  MastheadPartRanges ranges_;
  MastheadPartLocator locator_;
  MessageMaker partEntities_;
  MastheadMaker masthead_;
  MessageMaker content_;
  MultipartSignedSignatureIgnorer ignorer_;
  MultipartSignedSplitter splitter_;
  MessageMaker message_;
  RangeLogger logger_;
};

// A signed message around the content.
std::string Signed(const std::string& content) {
  return "Content-Type: multipart/signed; boundary=s\n\n--s\n" + content +
         "\n--s\nContent-Type: application/pkcs7-signature\n\nAAAA\n--s--\n";
}

const std::string kRelated =
    "Content-Type: multipart/related; type=\"application/X-QUANDLE-site-masthead\"; boundary=r\n";

TEST(MastheadMaker, ReadsHeadersAndLocatesParts) {
  const std::string content =
      kRelated +
      "X-Quandle-Site-Name: Site\n\n"
      "--r\nContent-ID: Operator-List\n\nversion=2\n"
      "--r\nContent-Type: text/plain\nContent-ID: <other>\n\nfirst\n"
      "--r\nContent-Type: TEXT/plain; charset=utf-8\n\nsecond\n"
      "--r\nContent-Type: image/x-bmp\n\nQk0=\n"
      "--r\ncontent-id: ENCRYPTION-certificate\n\nPEM\n"
      "--r\nContent-Type: text/html\nContent-ID: Operator-List\n\n<p>\n"
      "--r--\n";
  const std::string message = Signed(content);
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<MastheadSubject>(); }, message);
  const std::size_t start = message.find("--s\n") + 4;
  auto at = [&](const std::string& text) { return std::to_string(start + content.find(text)); };
  auto after = [&](const std::string& text) {
    return std::to_string(start + content.find(text) + text.size());
  };
  EXPECT_EQ(events, (Events{"Headers", "Headers", "Field x-quandle-site-name", "ValueBegin", "Value Site", "ValueEnd",
                            "Ranges " + at("Qk0=") + "-" + after("Qk0=") + " " + at("second") +
                                "-" + after("second") + " " + at("version=2") + "-" +
                                after("version=2") + " " + at("PEM") + "-" + after("PEM")}));
}

TEST(MastheadMaker, AnInnerSignatureLayerIsUnwrapped) {
  const std::string inner = kRelated + "Organization: Inner\n\n--r\n\nunnamed\n--r--";
  const std::string content = "Content-Type: multipart/signed; boundary=t\nOrganization: Outer\n\n"
                              "--t\n" + inner + "\n--t\nContent-Type: text/plain\n\nsig\n--t--";
  const std::string message = Signed(content);
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<MastheadSubject>(); }, message);
  const std::size_t unnamed = message.find("unnamed");
  // The inner entity's headers replace the outer ones.
  EXPECT_EQ(events, (Events{"Headers", "Headers", "Field organization", "ValueBegin", "Value Outer",
                            "ValueEnd", "Headers", "Field organization", "ValueBegin",
                            "Value Inner", "ValueEnd",
                            "Ranges 0-0 " + std::to_string(unnamed) + "-" +
                                std::to_string(unnamed + 7) + " 0-0 0-0"}));
}

TEST(MastheadMaker, ASignedPartIsLocatedAsItsFirstPart) {
  const std::string content = kRelated + "\n--r\nContent-Type: multipart/signed; boundary=u\n\n"
                              "--u\nContent-ID: Operator-List\n\nops\n--u\n\nsig\n--u--\n"
                              "--r\n\nlast\n--r--";
  const std::string message = Signed(content);
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<MastheadSubject>(); }, message);
  const std::size_t ops = message.find("ops");
  const std::size_t last = message.find("last");
  EXPECT_EQ(events.back(), "Ranges 0-0 " + std::to_string(last) + "-" + std::to_string(last + 4) +
                               " " + std::to_string(ops) + "-" + std::to_string(ops + 3) + " 0-0");
}

// `content` inside `layers` multipart/signed entities, each with one
// signature part.
std::string InSignedLayers(std::string content, std::size_t layers) {
  for (std::size_t i = 0; i != layers; ++i) {
    const std::string b = "b" + std::to_string(i);
    content = "Content-Type: multipart/signed; boundary=" + b + "\n\n--" + b + "\n" + content +
              "\n--" + b + "\nContent-Type: text/plain\n\nsig\n--" + b + "--";
  }
  return content;
}

// Signature layers inside the signed content, and inside a part, are read up
// to a limit; a text that nests deeper is no masthead.
TEST(MastheadMaker, SignatureLayersNestOnlyAFewDeep) {
  constexpr std::size_t kMost = NestedEntityStacks::kMaxSignedLayers;
  static_assert(kMost >= 2 && kMost <= 8);
  const std::string masthead = kRelated + "\n--r\nContent-ID: Operator-List\n\nops\n--r--";
  const auto check = [](const std::string& message, std::size_t layers) {
    SCOPED_TRACE(layers);
    std::string failure;
    Events events = mime_test::EventsInEveryChunking(
        [] { return std::make_unique<MastheadSubject>(); }, message, &failure);
    if (layers == kMost) {
      const std::size_t ops = message.find("ops");
      EXPECT_EQ(failure, "");
      EXPECT_EQ(events.back(), "Ranges 0-0 0-0 " + std::to_string(ops) + "-" +
                                   std::to_string(ops + 3) + " 0-0");
    } else {
      EXPECT_EQ(failure, "class NotAMasthead");
    }
  };
  for (std::size_t layers : {kMost, kMost + 1}) {
    // The layers around the whole signed content, and around one part of it.
    check(Signed(InSignedLayers(masthead, layers)), layers);
    const std::string part = InSignedLayers("Content-ID: Operator-List\n\nops", layers);
    check(Signed(kRelated + "\n--r\n" + part + "\n--r--"), layers);
  }
}

TEST(MastheadMaker, NotAMasthead) {
  const char* contents[] = {
      "Content-Type: multipart/mixed; boundary=r\n\n--r\n\nx\n--r--",
      "Content-Type: multipart/related; boundary=r\n\n--r\n\nx\n--r--",  // no type parameter
      "Content-Type: multipart/related; type=\"\"; boundary=r\n\n--r\n\nx\n--r--",
      "Content-Type: multipart/related; type=\"Application/x-Quandle-Site-Mast\"; boundary=r\n\n",
      "Content-Type: text/plain\n\nhello",
      "Subject: no content type\n\nhello",
  };
  for (const char* content : contents) {
    std::string failure;
    mime_test::EventsInEveryChunking([] { return std::make_unique<MastheadSubject>(); },
                                     Signed(content), &failure);
    EXPECT_EQ(failure, "class NotAMasthead") << content;
  }
}

}  // namespace

namespace {

// Masthead offsets are 32-bit: a part that starts or ends beyond them fails.
TEST(MastheadPartLocator, PartsBeyond32BitOffsetsOverflow) {
  const struct {
    std::uint64_t bodyStart, end;
    bool overflows;
  } rows[] = {
      {10, 0xFFFFFFFFu, false},
      {10, 0x100000000u, true},
      {0x100000000u, 0x100000010u, true},
  };
  for (const auto& row : rows) {
    MastheadPartRanges ranges;
    MastheadPartLocator locator;
    locator.Bind(&ranges);
    locator.Begin(0);
    locator.EndOfHeaders(row.bodyStart);
    if (row.overflows) {
      EXPECT_THROW(locator.End(row.end), RequiredValueWouldOverflow) << row.end;
    } else {
      locator.End(row.end);
      EXPECT_EQ(ranges.ranges[MastheadPartRanges::kUnnamedText].end, 0xFFFFFFFFu);
    }
  }
}

}  // namespace
