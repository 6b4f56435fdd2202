// Drives CopiedUString<UTF8> and std::string through the same random edits
// (appends, self-appends, erases, assignments, moves, NUL-terminated copies)
// and compares them after every step.
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "base/strings/copied_ustring.h"

namespace {

using U8 = CopiedUString<UTF8>;

// Holds the string under test and its model. An edit goes to both, with the model branching where
// the two types differ by design. Picks come from one seeded generator, so adding or reordering a
// Pick changes all the steps that follow it.
class Differential {
 public:
  explicit Differential(unsigned seed) : random_(seed) {}

  void Step(int step) {
    std::size_t length = model_.size();
    switch (Pick(14)) {
      case 0: {  // append fresh units
        std::string text = Text(Pick(81));
        s_.Append(U8(text.data(), text.data() + text.size()));
        model_ += text;
        break;
      }
      case 1: {
        char unit = static_cast<char>('a' + Pick(26));
        s_ += unit;
        model_ += unit;
        break;
      }
      case 2: {  // append a piece of the string itself
        std::size_t start = Pick(length + 1);
        std::size_t count = Pick(length - start + 1);
        // The source lies in the buffer that may have to grow. With 60 units, appending 50 of them
        // needs 110, more than the 64 inline, so the units must survive the move to a new buffer.
        s_.Append(s_.Substring(start, count));
        model_ += model_.substr(start, count);
        break;
      }
      case 3: {  // erase by offset, sometimes out of range, sometimes a huge count
        std::size_t offset = Pick(length + 3);
        // Huge counts would wrap if simply added to the offset: 3 + (SIZE_MAX - 1) is 1. They must
        // mean "to the end" instead.
        std::size_t count = Pick(4) == 0 ? (Pick(2) ? U8::npos : SIZE_MAX - Pick(8)) : Pick(length + 3);
        if (length != 0 && offset > length) {
          // The model stays untouched, so the check after the step also proves that a throwing
          // Erase changes nothing.
          EXPECT_THROW(s_.Erase(offset, count), std::out_of_range) << step;
        } else {
          s_.Erase(offset, count);
          // An empty string accepts any offset, while std::string would throw for offset 1, so the
          // model is skipped.
          if (length != 0) model_.erase(offset, count);
        }
        break;
      }
      case 4: {  // erase by pointers
        std::size_t first = Pick(length + 1);
        std::size_t last = Pick(length + 1);
        // With length 0 both picks are 0, so a reversed pair comes up only on a non-empty string.
        if (length != 0 && last < first) {
          EXPECT_THROW(s_.Erase(s_.begin() + first, s_.begin() + last), std::out_of_range);
        } else {
          s_.Erase(s_.begin() + first, s_.begin() + last);
          if (length != 0) model_.erase(first, last - first);
        }
        break;
      }
      case 5: {  // assign a piece of the string itself
        std::size_t start = Pick(length + 1);
        std::size_t count = Pick(length - start + 1);
        // Source and destination overlap here, and the piece may start past the front.
        s_.Assign(s_.Substring(start, count));
        model_ = model_.substr(start, count);
        break;
      }
      case 6: {  // NUL-terminated copy of a piece of the string itself
        std::size_t start = Pick(length + 1);
        std::size_t count = Pick(length - start + 1);
        bool terminated = Pick(2) == 1;
        s_.AssignNulTerminated(s_.Substring(start, count), terminated);
        model_ = model_.substr(start, count);
        // With the flag set, the last unit of the piece counts as its terminator and leaves the
        // text: "abc" becomes "ab". An empty piece has nothing to drop.
        if (terminated && !model_.empty()) model_.pop_back();
        EXPECT_EQ(s_.begin()[model_.size()], '\0') << step;
        break;
      }
      case 7: {  // copy out and back
        U8 copy = s_;
        s_ = copy;
        break;
      }
      case 8: {  // move out and back
        U8 moved(std::move(s_));
        // Stricter than the standard's promise for std::string: the source of a move must be
        // empty.
        EXPECT_TRUE(s_.IsEmpty()) << step;
        s_ = std::move(moved);
        break;
      }
      case 9:
        // The terminator lies past the end and is not counted in the length, so the model needs no
        // change.
        s_ = MakeNulTerminated(std::move(s_), false);
        EXPECT_EQ(s_.begin()[model_.size()], '\0') << step;
        break;
      case 10: {  // concatenation with a piece of itself
        std::size_t start = Pick(length + 1);
        s_ = s_ + s_.Substring(start);
        model_ += model_.substr(start);
        break;
      }
      case 11: {
        std::size_t end = Pick(length + 1);
        s_.SetEnd(s_.begin() + end);
        // The new end is at most the old length, so resize only cuts and adds no NULs.
        model_.resize(end);
        break;
      }
      case 12: {
        char unit = static_cast<char>('a' + Pick(26));
        std::size_t start = Pick(length + 2);
        std::size_t expected = start >= length ? std::string::npos : model_.find(unit, start);
        EXPECT_EQ(s_.Find(unit, start), expected) << step;
        std::size_t at = Pick(length + 1);
        std::string needle = model_.substr(at, 1 + Pick(3));
        // An empty needle, picked when at equals the length, is found at 0 whatever the start;
        // std::string would answer with the start itself.
        std::size_t needleExpected = needle.empty() ? 0 : model_.find(needle, start);
        EXPECT_EQ(s_.Find(U8(needle.c_str()), start), needleExpected) << step;
        break;
      }
      case 13:
        // The forced clear past 4000 units bounds the growth from self-appends, which can double
        // the text.
        if (Pick(8) == 0 || length > 4000) {
          s_.Clear();
          model_.clear();
        }
        break;
    }
    Check(step);
  }

 private:
  std::size_t Pick(std::size_t bound) { return bound == 0 ? 0 : random_() % bound; }

  std::string Text(std::size_t length) {
    std::string text(length, '\0');
    for (char& unit : text) unit = static_cast<char>('a' + Pick(4));  // few letters: finds hit
    return text;
  }

  // A failed ASSERT leaves only this function, so the test loop has to ask for fatal failures
  // itself.
  void Check(int step) {
    ASSERT_EQ(std::string(s_.begin(), s_.end()), model_) << "step " << step;
    ASSERT_GE(s_.Capacity(), 64u);
    ASSERT_LE(s_.Length(), s_.Capacity());
    // Capacity 64 and inline storage must go together: a heap buffer is always larger.
    ASSERT_EQ(s_.IsInline(), s_.Capacity() == 64);
  }

  std::mt19937 random_;
  U8 s_;
  std::string model_;
};

TEST(CopiedUStringDifferential, MatchesStdString) {
  Differential differential(20261216);
  for (int step = 0; step < 5000; ++step) {
    differential.Step(step);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
