/*
 * Follows a text through the receiver protocol: Begin, then Receive for pieces, then End. The
 * builder collects pieces in a buffer sized from its constructor's hint, a UStringReceiver hands
 * the collected text to a target string at End, and a UTextAppender passes pieces on to another
 * receiver without its Begin and End. The recording receiver turns calls into strings, so that
 * their order can be compared too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/strings/auto_ustring.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/ustring_builder.h"
#include "base/strings/ustring_receiver.h"
#include "base/strings/utext_appender.h"
#include "base/strings/utext_receiver.h"

namespace {

// Copies by the range's bounds, so a NUL inside the text would not cut the comparison short.
std::string Bytes(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// Records every call it gets.
class RecordingReceiver : public UTextReceiver<UTF8> {
 public:
  void Begin(std::uint32_t hint) override { calls.push_back("Begin " + std::to_string(hint)); }
  void Receive(const char* begin, const char* end) override {
    calls.push_back("Receive " + std::string(begin, end));
  }
  void End() override { calls.push_back("End"); }
  std::vector<std::string> calls;
};

TEST(UStringBuilder, BeginMakesRoomForTheHint) {
  struct Case {
    std::uint32_t hint;
    std::size_t capacity;
    bool inline_;
  };
  // 64 units fit inline and are the least capacity. From 65 on the hint is taken exactly, with no
  // rounding up.
  const Case cases[] = {{1000, 1000, false}, {65, 65, false}, {64, 64, true}, {10, 64, true}, {0, 64, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    UStringBuilder<UTF8> builder8(c.hint);
    UStringBuilder<UTF16> builder16(c.hint);
    builder8.Begin(7);  // the argument is ignored
    builder16.Begin(7);
    EXPECT_EQ(builder8.Text().Capacity(), c.capacity);
    EXPECT_EQ(builder8.Text().IsInline(), c.inline_);
    EXPECT_EQ(builder16.Text().Capacity(), c.capacity);
    EXPECT_TRUE(builder8.Text().IsEmpty());
  }
}

TEST(UStringBuilder, SizeAfterAddsTheRangeToTheLength) {
  UStringBuilder<UTF8> builder8(0);
  builder8.Begin(0);
  const char ten[] = "0123456789";
  builder8.Receive(ten, ten + 10);
  // 10 units held plus 5 offered give 15; asking adds nothing to the text.
  EXPECT_EQ(builder8.SizeAfter(ten, ten + 5), 15u);

  UStringBuilder<UTF16> builder16(0);
  builder16.Begin(0);
  const char16_t wide[] = u"0123456789";
  builder16.Receive(wide, wide + 10);
  // The UTF-16 builder counts units and not bytes, so this is 15 and not 30.
  EXPECT_EQ(builder16.SizeAfter(wide, wide + 5), 15u);
  EXPECT_EQ(builder16.SizeAfter(wide, wide), 10u);
}

TEST(UStringBuilder, SecondBeginDiscardsTheFirstText) {
  UStringBuilder<UTF8> builder(100);
  const char first[] = "first text";
  const char second[] = "second";
  builder.Begin(0);
  builder.Receive(first, first + 5);
  builder.Receive(first + 5, first + 5);  // empty pieces are allowed
  builder.Receive(first + 5, first + 10);
  builder.End();
  EXPECT_EQ(Bytes(builder.Text()), "first text");
  builder.Begin(0);
  builder.Receive(second, second + 6);
  builder.End();
  EXPECT_EQ(Bytes(builder.Text()), "second");
  // TakeText empties the builder, which the next check relies on.
  EXPECT_EQ(Bytes(builder.TakeText()), "second");
  EXPECT_TRUE(builder.Text().IsEmpty());
}

// Pieces of 256 and 44 units grow a 256-unit builder to 512: an AutoUString
// target takes that buffer over, a CopiedUString target gets an exact copy.
// Before End, each target still holds what it held.
TEST(UStringReceiver, TargetGetsTheTextAtEndOnly) {
  // 256 units fill the hinted buffer exactly, so the 44 that follow force the growth: max(2 x 256,
  // 300) is 512.
  const std::string piece1(256, 'a');
  const std::string piece2(44, 'b');
  AutoUString<UTF8> autoTarget("old");
  CopiedUString<UTF8> copiedTarget("old");
  UStringReceiver<AutoUString<UTF8>> autoReceiver(autoTarget, 256);
  UStringReceiver<CopiedUString<UTF8>> copiedReceiver(copiedTarget, 256);
  for (UTextReceiver<UTF8>* receiver :
       {static_cast<UTextReceiver<UTF8>*>(&autoReceiver), static_cast<UTextReceiver<UTF8>*>(&copiedReceiver)}) {
    receiver->Begin(0);
    receiver->Receive(piece1.data(), piece1.data() + piece1.size());
    receiver->Receive(piece2.data(), piece2.data() + piece2.size());
    // Unlike a builder, these receivers answer 0 even with 300 units collected.
    EXPECT_EQ(receiver->SizeAfter(piece1.data(), piece1.data() + 1), 0u);
  }
  EXPECT_EQ(Bytes(autoTarget), "old");
  EXPECT_EQ(Bytes(copiedTarget), "old");

  autoReceiver.End();
  copiedReceiver.End();
  EXPECT_EQ(Bytes(autoTarget), piece1 + piece2);
  EXPECT_EQ(Bytes(copiedTarget), piece1 + piece2);
  EXPECT_EQ(autoTarget.Capacity(), 512u);
  EXPECT_EQ(copiedTarget.Capacity(), 300u);

  // A receiver takes several texts in turn; a short one ends up inline.
  copiedReceiver.Begin(0);
  // Begin has dropped the 300 units of the previous text, so these 3 are the whole new one.
  copiedReceiver.Receive(piece2.data(), piece2.data() + 3);
  copiedReceiver.End();
  EXPECT_EQ(Bytes(copiedTarget), "bbb");
  EXPECT_TRUE(copiedTarget.IsInline());
}

TEST(UTextAppender, ForwardsOnlyThePieces) {
  RecordingReceiver target;
  UTextAppender<UTF8> appender(target);
  const char text[] = "piece";
  // The target's own Begin and End are called directly, around the appender's. The appender's hint
  // of 9 must leave no trace in the record.
  target.Begin(3);
  appender.Begin(9);
  appender.Receive(text, text + 5);
  appender.End();
  EXPECT_EQ(appender.SizeAfter(text, text + 5), 0u);
  target.End();
  EXPECT_EQ(target.calls, (std::vector<std::string>{"Begin 3", "Receive piece", "End"}));
}

}  // namespace
