#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/strings/shared_ustring.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OXL_EXPECT_FREED(p, freed) EXPECT_EQ(__asan_address_is_poisoned(p) != 0, freed)
#else
#define OXL_EXPECT_FREED(p, freed) (void)(p)
#endif

namespace {

CopiedUString<UTF8> LongText() { return CopiedUString<UTF8>(std::string(100, 'q').c_str()); }

TEST(SharedUString, ClearOnTheSoleHolderFreesTheBuffer) {
  SharedUString<UTF8> holder;
  EXPECT_TRUE(holder.IsEmpty());
  holder = LongText();
  const char* buffer = holder.begin();
  EXPECT_EQ(holder.Capacity(), 100u);
  EXPECT_FALSE(holder.IsShared());
  holder.Clear();
  EXPECT_TRUE(holder.IsEmpty());
  EXPECT_EQ(holder.Capacity(), 64u);
  OXL_EXPECT_FREED(buffer, true);
}

TEST(SharedUString, ClearOnASharedHolderLeavesTheBuffer) {
  SharedUString<UTF8> first = LongText();
  SharedUString<UTF8> second = first;
  const char* buffer = first.begin();
  EXPECT_EQ(second.begin(), buffer);
  EXPECT_TRUE(first.IsShared());

  first.Clear();
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_EQ(first.Capacity(), 64u);
  EXPECT_FALSE(first.IsShared());   // a fresh count
  EXPECT_FALSE(second.IsShared());  // the other holder is alone now
  OXL_EXPECT_FREED(buffer, false);
  EXPECT_EQ(second.Text(), std::string(100, 'q').c_str());

  second.Clear();
  OXL_EXPECT_FREED(buffer, true);
}

TEST(SharedUString, CopiesAssignmentsAndDestruction) {
  SharedUString<UTF8> survivor;
  const char* buffer;
  {
    SharedUString<UTF8> original = LongText();
    buffer = original.begin();
    survivor = original;
    SharedUString<UTF8> shortOne = CopiedUString<UTF8>("short");
    SharedUString<UTF8> shortCopy = shortOne;  // an inline text is copied
    EXPECT_EQ(shortCopy.Text(), "short");
    EXPECT_NE(shortCopy.begin(), shortOne.begin());
  }
  OXL_EXPECT_FREED(buffer, false);
  EXPECT_EQ(survivor.begin(), buffer);
  EXPECT_FALSE(survivor.IsShared());

  survivor = survivor;
  EXPECT_EQ(survivor.Length(), 100u);
  survivor = CopiedUString<UTF8>("replaced");
  OXL_EXPECT_FREED(buffer, true);
  UTextRange<UTF8> text = survivor;
  EXPECT_EQ(text, "replaced");
}

// The last two holders of one buffer ending at once on two threads (one
// clearing, one destroyed) free the buffer exactly once: never twice, and
// never leaving it to nobody. The threads meet at a spinning barrier before
// each round, so that they end their holders as nearly together as can be.
TEST(SharedUString, HoldersEndingOnTwoThreadsFreeTheBufferOnce) {
  constexpr int kRounds = 1000;
  std::vector<SharedUString<UTF8>> cleared(kRounds);
  std::vector<std::optional<SharedUString<UTF8>>> destroyed(kRounds);
  std::vector<const char*> buffers;
  for (int i = 0; i != kRounds; ++i) {
    cleared[i] = LongText();
    destroyed[i].emplace(cleared[i]);
    buffers.push_back(cleared[i].begin());
  }
  std::atomic<int> arrived{0};
  auto meet = [&arrived](int round) {
    arrived.fetch_add(1);
    while (arrived.load() < 2 * (round + 1)) {
    }
  };
  std::thread other([&] {
    for (int i = 0; i != kRounds; ++i) {
      meet(i);
      destroyed[i].reset();
    }
  });
  for (int i = 0; i != kRounds; ++i) {
    meet(i);
    cleared[i].Clear();
  }
  other.join();
  for (int i = 0; i != kRounds; ++i) {
    EXPECT_TRUE(cleared[i].IsEmpty());
    EXPECT_FALSE(cleared[i].IsShared());
    OXL_EXPECT_FREED(buffers[i], true);
  }
}

}  // namespace
