#include "win32/kernel_object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "win32/error_codes.h"
#include "win32/last_error.h"

using namespace win32;

namespace {

// A kernel object that counts its ends and holds a value a reader checks.
class Probe final : public KernelObject {
 public:
  explicit Probe(std::atomic<int>& ended) : KernelObject(Kind::Event), ended_(ended) {}
  ~Probe() override {
    value = 0;
    ++ended_;
  }
  std::uint32_t value = 0x600DF00D;

 private:
  std::atomic<int>& ended_;
};

}  // namespace

TEST(HandleTable, HandlesAreReusedAndClosedOnce) {
  std::atomic<int> ended{0};
  HANDLE first = NewHandle(std::make_shared<Probe>(ended));
  HANDLE second = NewHandle(std::make_shared<Probe>(ended));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 4, 0u);
  std::shared_ptr<KernelObject> held = ObjectFromHandle(first);
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_EQ(ended, 0);  // still held by the lookup
  EXPECT_EQ(ObjectFromHandle(first), nullptr);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(first));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  held.reset();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(NewHandle(std::make_shared<Probe>(ended)), first);  // the freed slot first
  for (HANDLE bad : {reinterpret_cast<HANDLE>(0), reinterpret_cast<HANDLE>(6),
                     reinterpret_cast<HANDLE>(std::uintptr_t{1} << 40)}) {
    EXPECT_EQ(ObjectFromHandle(bad), nullptr);
  }
  EXPECT_TRUE(CloseHandle(first));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_EQ(ended, 3);
}

// Lookups take no lock: while one thread opens and closes handles, others
// look them up, and every object they get stays whole until they let it go
// (the sanitizers see a use after free or a race).
TEST(HandleTable, LookupsRaceWithOpensAndCloses) {
  constexpr int kSlots = 16;
  constexpr int kRounds = 3000;
  std::atomic<int> ended{0};
  std::atomic<HANDLE> slots[kSlots] = {};
  std::atomic<bool> done{false};
  std::atomic<long> seen{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!done.load()) {
        for (std::atomic<HANDLE>& slot : slots) {
          std::shared_ptr<Probe> probe = ObjectFromHandle<Probe>(slot.load(), KernelObject::Kind::Event);
          if (probe == nullptr) continue;
          EXPECT_EQ(probe->value, 0x600DF00Du);
          ++seen;
        }
      }
    });
  }
  int made = 0;
  for (int r = 0; r < kRounds; ++r) {
    std::atomic<HANDLE>& slot = slots[r % kSlots];
    if (HANDLE old = slot.exchange(nullptr)) {
      EXPECT_TRUE(CloseHandle(old));
    }
    HANDLE handle = NewHandle(std::make_shared<Probe>(ended));
    ASSERT_NE(handle, nullptr);
    ++made;
    slot.store(handle);
  }
  while (seen.load() == 0) std::this_thread::yield();  // the readers found open handles
  done = true;
  for (std::thread& reader : readers) reader.join();
  for (std::atomic<HANDLE>& slot : slots) {
    if (HANDLE old = slot.exchange(nullptr)) {
      EXPECT_TRUE(CloseHandle(old));
    }
  }
  EXPECT_EQ(ended, made);
}
