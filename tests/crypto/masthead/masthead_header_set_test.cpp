/*
 * Checks how the header lines of a masthead become fields of a MastheadHeaderSet. A subject built
 * for the tests plays the reader: a MessageMaker splits the entity into header fields, the
 * MastheadHeaderSetMaker supplies the receiver for each value, and at the end of the entity the
 * filled set is logged as text. FieldsOf feeds header blocks through that subject in varied
 * chunkings and returns the logged events. One test drives the maker directly to see what Begin
 * resets.
 */
#include "crypto/masthead/masthead_header_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/pipeline/ignore_receivers.h"
#include "crypto/masthead/masthead_header_set_maker.h"
#include "crypto/masthead/masthead_header_table.h"
#include "crypto/mime/message_maker.h"
#include "tests/crypto/mime/mime_events.h"

namespace {

using mime_test::Events;

// A guard that logs the relevance it is shown and its resets.
class RecordingGuard : public GuardReceiverBase {
 public:
  // The log is kept by reference, so it must outlive the guard.
  explicit RecordingGuard(mime_test::EventLog& log) : log_(log) {}
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override {
    // A relevance value of "true" shows up in the events as "Guard true", ahead of the fields,
    // which are logged only at the end.
    log_.Text("Guard", reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(end));
  }
  void Reset() override { log_.Add("GuardReset"); }

 private:
  mime_test::EventLog& log_;
};

// Reads the header block of an entity into a header set, as the masthead
// reader does, and logs the fields that are not empty at the end.
class HeaderSetSubject : public mime_test::LineSubject, private MessageReceiver {
 public:
  // Bind has to come before the first Begin, because Begin resets the bound set. The 2 is stored
  // as the set's referenceMastheadVersion. The members are built in declaration order, so set and
  // guard_ exist before maker_ uses them.
  HeaderSetSubject() : guard_(log), maker_(&guard_), entity_(this) { maker_.Bind(&set, 2); }
  LineReceiver& Stage() override { return entity_; }

  MastheadHeaderSet set;

 private:
  void Begin(std::uint64_t) override { maker_.Begin(); }
  DataReceiver& HeaderField(std::uint64_t start, const char* begin, const char* end) override {
    // The maker's receiver is handed back to the entity parser, so the value's bytes flow straight
    // into the field without passing through this class.
    return maker_.HeaderField(start, std::string_view(begin, end - begin));
  }
  void EndOfField(std::uint64_t) override {}
  // Only the headers matter here, so the body's lines go to a receiver that ignores them.
  LineReceiver& EndOfHeaders(std::uint64_t) override { return IgnoreLineReceiver::Instance(); }
  // Logging waits for the end because a repeated header can still replace an earlier value.
  void End(std::uint64_t) override { LogFields(); }

  void LogFields();

  RecordingGuard guard_;
  MastheadHeaderSetMaker maker_;
  MessageMaker entity_;
};

// "name=value" for every header whose field is not empty or zero, in table
// order, then the list.
void HeaderSetSubject::LogFields() {
  for (const MastheadHeaderRow& row : MastheadHeaderTable()) {
    std::string value;
    // The kind decides which accessor of the row applies: a text buffer, or a pointer to a string,
    // integer or duration member. The cipher list and the relevance are read from the set
    // directly. A kind without a case here would leave value empty and go unlogged.
    switch (row.kind) {
      case MastheadValueKind::kText:
      case MastheadValueKind::kList: {
        FillableBuffer& text = row.text(set);
        // The used part of the buffer runs from start to position.
        value.assign(reinterpret_cast<const char*>(text.start), text.position - text.start);
        break;
      }
      case MastheadValueKind::kString:
        value = set.*(row.string);
        break;
      case MastheadValueKind::kTlsCiphers:
        value.assign(set.tlsCiphers.begin(), set.tlsCiphers.end());
        break;
      case MastheadValueKind::kRelevance:
        value.assign(set.relevance.begin(), set.relevance.end());
        break;
      case MastheadValueKind::kInteger:
      case MastheadValueKind::kVersion:
        // Zero counts as empty, so a header that explicitly gives 0 leaves no line in the log.
        if (set.*(row.integer) != 0) value = std::to_string(set.*(row.integer));
        break;
      case MastheadValueKind::kPeriod:
      case MastheadValueKind::kInterval:
        if (set.*(row.duration) != 0) value = std::to_string(set.*(row.duration));
        break;
    }
    if (!value.empty()) log.Add(std::string(row.name) + "=" + value);
  }
  for (const CopiedUString<UTF8>& site : set.actionLockOmitSites) {
    log.Add("omitted " + std::string(site.begin(), site.end()));
  }
}

// The added CRLF ends the last header when the caller left it open, and otherwise forms the blank
// line after the headers. Both give the same kind of log, since the fields are written at the end
// of the entity.
Events FieldsOf(const std::string& headers, int* fipsLevel = nullptr) {
  Events events = mime_test::EventsInEveryChunking(
      [] { return std::make_unique<HeaderSetSubject>(); }, headers + "\r\n");
  // The events do not show the derived FIPS level, so a second subject reads the same text in one
  // piece and its set is asked directly.
  if (fipsLevel != nullptr) {
    HeaderSetSubject subject;
    std::string text = headers + "\r\n";
    DataReceiver& input = subject.Input();
    input.Begin();
    input.Receive(reinterpret_cast<const std::uint8_t*>(text.data()),
                  reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
    input.End();
    *fipsLevel = subject.set.FipsLevel();
  }
  return events;
}

// One day in microseconds: 24 x 3600 x 1,000,000 = 86,400,000,000. Begin sets this value, so it is
// logged whenever the headers give no update frequency.
const std::string kDay = "x-quandle-site-update-frequency=86400000000";

TEST(MastheadHeaderSetMaker, NamesAreCaseInsensitive) {
  int level = -1;
  EXPECT_EQ(FieldsOf("X-VOQ-REQUIRE-FIPS-CRYPTOGRAPHY: 1\r\n", &level),
            (Events{"GuardReset", kDay, "x-voq-require-fips-cryptography=1"}));
  EXPECT_EQ(level, 1);
}

TEST(MastheadHeaderSetMaker, FipsLevels) {
  // The strictest request wins: the plain header gives 1, approved gives 2 and strict gives 3. A
  // strict header of 0 does not lower the 2 that approved has set.
  struct Row {
    std::string headers;
    int level;
  } rows[] = {
      {"", 0},
      {"x-voq-require-fips-cryptography: 1\r\nx-voq-require-fips-140-3-strict-cryptography: 1", 3},
      {"x-voq-require-fips-140-3-approved-cryptography: 1", 2},
      {"x-voq-require-fips-140-3-approved-cryptography: 1\r\n"
       "x-voq-require-fips-140-3-strict-cryptography: 0",
       2},
      {"x-voq-require-fips-cryptography: yes", 0},  // not a numeral: left at 0
  };
  for (const Row& row : rows) {
    // Starts at a value no row expects, so a level that was never written fails the check.
    int level = -1;
    FieldsOf(row.headers, &level);
    EXPECT_EQ(level, row.level) << row.headers;
  }
}

TEST(MastheadHeaderSetMaker, FieldsByKind) {
  const std::string org300(300, 'o'), org256(256, 'o');
  const std::string lock40(40, 'l'), lock32(32, 'l');
  // The result follows the table's order, not the input's, and the unknown X-Other is dropped. For
  // repeated headers the later one wins, so version 3 followed by 2 gives 2. The folded cipher
  // line is joined with one space. Two Weeks is 14 x 86,400 seconds, or 1,209,600,000,000
  // microseconds.
  EXPECT_EQ(FieldsOf("Organization: " + org300 +
                     "\r\n"
                     "x-voq-action-lock-controller: " +
                     lock40 +
                     "\r\n"
                     "x-voq-minimum-supported-client-level: 10.0.1.234\r\n"
                     "X-Other: ignored\r\n"
                     "x-voq-tls-ciphers: ECDHE-RSA-AES256-GCM-SHA384:\r\n  HIGH\r\n"
                     "x-relevant-when: true\r\n"
                     "x-quandle-site-signature-hash-algorithms: sha256, sha384\r\n"
                     "x-quandle-site-update-frequency: Two Weeks\r\n"
                     "x-voq-client-certificate-max-validity: 365 days\r\n"
                     "x-quandle-site-masthead-version: 3\r\n"
                     "x-quandle-site-masthead-version: 2\r\n"
                     "subject: first\r\n"
                     "subject: second\r\n"
                     "x-voq-ktd-charset: windows-1252"),
            (Events{"GuardReset", "Guard true", "organization=" + org256, "subject=second",
                    "x-quandle-site-masthead-version=2",
                    "x-quandle-site-signature-hash-algorithms=sha256, sha384",
                    "x-quandle-site-update-frequency=1209600000000", "x-relevant-when=true",
                    "x-voq-action-lock-controller=" + lock32,
                    "x-voq-client-certificate-max-validity=31536000000000",
                    "x-voq-ktd-charset=windows-1252",
                    "x-voq-minimum-supported-client-level=10.0.1.2",  // 8 bytes
                    "x-voq-tls-ciphers=ECDHE-RSA-AES256-GCM-SHA384: HIGH"}));
}

TEST(MastheadHeaderSetMaker, OmitSitesKeepAllButTheLastInTheList) {
  // The field holds the latest site, and the one it replaces moves to the list: after a, b and c
  // the field is c and the list is a, b.
  EXPECT_EQ(
      FieldsOf("x-voq-action-lock-omit-site: a\r\n"
               "x-voq-action-lock-omit-site: b\r\n"
               "x-voq-action-lock-omit-site: c"),
      (Events{"GuardReset", kDay, "x-voq-action-lock-omit-site=c", "omitted a", "omitted b"}));
}

TEST(MastheadHeaderSetMaker, BeginResetsAllButTheReference) {
  MastheadHeaderSet set;
  GuardReceiverBase guard;
  MastheadHeaderSetMaker maker(&guard);
  maker.Bind(&set, 2);
  maker.Begin();
  set.requireFIPS = 1;
  // Advancing position marks three bytes as used, which is enough to make the buffer count as not
  // empty.
  set.organization.Fillable().position += 3;
  set.tlsCiphers = UTextRange<UTF8>("x");
  set.actionLockOmitSites.emplace_back(UTextRange<UTF8>("a"));
  set.clientCertificateMaxValidity = 9;
  set.updateFrequency = 5;
  // This second Begin must clear what was just set. The update frequency returns to one day, not
  // to zero, and the reference version given to Bind survives.
  maker.Begin();
  EXPECT_EQ(set.requireFIPS, 0);
  EXPECT_TRUE(set.organization.IsEmpty());
  EXPECT_TRUE(set.tlsCiphers.IsEmpty());
  EXPECT_TRUE(set.actionLockOmitSites.empty());
  EXPECT_EQ(set.clientCertificateMaxValidity, 0);
  EXPECT_EQ(set.updateFrequency, 86400000000);
  EXPECT_EQ(set.referenceMastheadVersion, 2);
}

TEST(MastheadHeaderSetMaker, AnIntervalOutsideTheLanguageEndsTheRead) {
  std::string failure;
  // "soon" is not an interval, so the read ends in an exception whose text the helper stores in
  // failure. The refresh interval thus differs from a FIPS header with a bad numeral, which is
  // left at 0 without an error.
  mime_test::EventsInEveryChunking([] { return std::make_unique<HeaderSetSubject>(); },
                                   "x-voq-client-certificate-refresh-before: soon\r\n\r\n",
                                   &failure);
  EXPECT_EQ(failure, "class ParsingFailure");
}

}  // namespace
