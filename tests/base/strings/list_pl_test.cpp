// ListPL: appending keeps order and links, a failed copy leaves the list as
// it was, destruction frees every element; and the process-wide text-pair
// list.
#include "base/strings/list_pl.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "base/strings/text_pair_list.h"

namespace {

// Counts live instances; a copy throws while copies are refused.
struct Tracked {
  // Both constructors raise it and the destructor lowers it, so it returns to 0 only when every
  // counted instance has been destroyed.
  static inline int live = 0;
  static inline bool refuseCopies = false;

  explicit Tracked(int value) : value(value) { ++live; }
  Tracked(const Tracked& other) : value(other.value) {
    // Throws before counting. An object whose constructor throws is never destroyed, so raising
    // `live` first would leave it one too high for good.
    if (refuseCopies) throw std::runtime_error("copy refused");
    ++live;
  }
  ~Tracked() { --live; }
  int value;
};

std::string Str(const CopiedUString<UTF8>& text) { return std::string(text.begin(), text.end()); }

TEST(ListPL, AppendLinksInOrder) {
  ListPL<Tracked> list;
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Cursor(), nullptr);
  const Tracked one(1);
  Tracked& stored = list.Append(one);
  // Append returns the element inside the list, not the argument, so the caller can go on to use
  // the stored copy.
  EXPECT_EQ(&stored, &list.Head()->element);
  EXPECT_NE(&stored, &one);
  EXPECT_EQ(list.Head(), list.Tail());
  EXPECT_EQ(list.Count(), 1u);
  list.Append(Tracked(2));
  list.Append(Tracked(3));
  EXPECT_EQ(list.Count(), 3u);
  int expected = 1;
  for (auto* node = list.Head(); node != nullptr; node = node->next) EXPECT_EQ(node->element.value, expected++);
  EXPECT_EQ(list.Tail()->element.value, 3);
  EXPECT_EQ(list.Tail()->next, nullptr);
  // Appending does not set the cursor: it stays null until Rewind puts it on the head.
  EXPECT_EQ(list.Cursor(), nullptr);
  list.Rewind();
  EXPECT_EQ(list.Cursor(), list.Head());
}

TEST(ListPL, FailedCopyLeavesTheListUnchangedAndDestructionFreesAll) {
  {
    ListPL<Tracked> list;
    // The temporary dies with the statement, which leaves only the list's copy counted.
    list.Append(Tracked(1));
    Tracked::refuseCopies = true;
    // Tracked(2) itself is built from an int and succeeds; only the copy into the list throws. The
    // checks below show that no half-made node was counted or linked.
    EXPECT_THROW(list.Append(Tracked(2)), std::runtime_error);
    // The flag is static, so left on it would make the later appends throw as well.
    Tracked::refuseCopies = false;
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Head(), list.Tail());
    EXPECT_EQ(list.Tail()->next, nullptr);
    list.Append(Tracked(3));
    list.Append(Tracked(4));
    // Elements 1, 3 and 4 remain; the temporaries are gone and the refused copy was never counted.
    EXPECT_EQ(Tracked::live, 3);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(ListPL, ThreeTextPairsAreCopiedAndFreed) {
  auto* list = new ListPL<Pair<CopiedUString<UTF8>, CopiedUString<UTF8>>>();
  // Longer than the 64 units a string keeps inline, so each copy must own a heap buffer that the
  // list has to free.
  std::string longText(200, 'x');
  for (const char* name : {"alpha", "beta", "gamma"}) {
    Pair<CopiedUString<UTF8>, CopiedUString<UTF8>> pair{CopiedUString<UTF8>(name),
                                                         CopiedUString<UTF8>(UTextRange<UTF8>(longText))};
    auto& stored = list->Append(pair);
    EXPECT_NE(stored.second.begin(), pair.second.begin());  // a copy of the text, not a share
  }
  EXPECT_EQ(list->Count(), 3u);
  EXPECT_EQ(Str(list->Head()->element.first), "alpha");
  EXPECT_EQ(Str(list->Tail()->element.first), "gamma");
  EXPECT_EQ(Str(list->Tail()->element.second), longText);
  // The leak checker of the sanitized build sees any string left behind.
  delete list;
}

TEST(TextPairList, StartsEmptyAndHoldsPairs) {
  // One list serves the whole process. The zero count holds only while nothing has been appended
  // before, and the pair added below stays for whatever runs later.
  EXPECT_EQ(TextPairList.Count(), 0u);
  EXPECT_EQ(TextPairList.Head(), nullptr);
  EXPECT_EQ(TextPairList.Tail(), nullptr);
  EXPECT_EQ(TextPairList.Cursor(), nullptr);
  TextPairList.Append({CopiedUString<UTF8>("name"), CopiedUString<UTF8>("value")});
  EXPECT_EQ(TextPairList.Count(), 1u);
  EXPECT_EQ(Str(TextPairList.Head()->element.second), "value");
}

}  // namespace
