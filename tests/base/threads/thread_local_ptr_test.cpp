#include "base/threads/thread_local_ptr.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/errors/windows_error.h"
#include "base/settings/verify_ssl_parameters.h"
#include "base/threads/thread_exit.h"
#include "win32/error_codes.h"

namespace {

// Counts its deletions, so tests see which values a pointer disposed of.
struct Value {
  explicit Value(int n = 0) : number(n) {}
  ~Value() { ++deleted; }
  int number;
  static inline std::atomic<int> deleted{0};
};

class ThreadLocalPtrTest : public ::testing::Test {
 protected:
  void SetUp() override { Value::deleted = 0; }
};

using Owning = ThreadLocalPtr<Value, DisposeByDeleting>;
using Borrowing = ThreadLocalPtr<Value, DoNotDispose>;

}  // namespace

TEST_F(ThreadLocalPtrTest, EveryThreadHasItsOwnValueStartingWithNull) {
  Borrowing pointer;
  Value mine(1);
  Value theirs(2);
  EXPECT_EQ(pointer.Get(), nullptr);
  pointer.Reset(&mine);
  std::thread other([&] {
    EXPECT_EQ(pointer.Get(), nullptr);
    pointer.Reset(&theirs);
    EXPECT_EQ(pointer.Get(), &theirs);
  });
  other.join();
  EXPECT_EQ(pointer.Get(), &mine);
  pointer.Reset(nullptr);
}

TEST_F(ThreadLocalPtrTest, DisposePolicyDecidesWhatHappensToOldValues) {
  {
    Owning owning;
    Value* first = new Value(1);
    owning.Reset(first);
    owning.Reset(first);  // the value already held: nothing happens
    EXPECT_EQ(Value::deleted, 0);
    owning.Reset(new Value(2));  // replacing deletes the old value
    EXPECT_EQ(Value::deleted, 1);
    EXPECT_EQ(owning.Get()->number, 2);
    owning.Call();  // the thread-exit action deletes and clears
    EXPECT_EQ(Value::deleted, 2);
    EXPECT_EQ(owning.Get(), nullptr);
    owning.Call();  // nothing left to clear
    owning.Reset(new Value(3));
  }  // the destructor deletes the calling thread's value
  EXPECT_EQ(Value::deleted, 3);

  Value a(1);
  Value b(2);
  {
    Borrowing borrowing;
    borrowing.Reset(&a);
    borrowing.Reset(&b);  // the old value is left alone
    borrowing.Call();
    EXPECT_EQ(borrowing.Get(), nullptr);
    borrowing.Reset(&a);
  }  // the destructor clears without deleting
  EXPECT_EQ(Value::deleted, 3);
}

// Eight threads set values and end without clearing them: the values of the
// owning pointer are deleted on their threads, the borrowed ones are not.
TEST_F(ThreadLocalPtrTest, ValuesAreClearedWhenTheirThreadEnds) {
  Owning owning;
  Borrowing borrowing;
  std::vector<Value> borrowed(8);
  std::vector<std::thread> threads;
  for (int i = 0; i != 8; ++i) {
    threads.emplace_back([&, i] {
      owning.Reset(new Value(i));
      borrowing.Reset(&borrowed[i]);
      EXPECT_EQ(owning.Get()->number, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(Value::deleted, 8);
  EXPECT_EQ(owning.Get(), nullptr);  // the main thread's slot was never set
}

TEST_F(ThreadLocalPtrTest, InstancesAreListedForTheirWholeLife) {
  const std::size_t before = ThreadExitCallableCount();
  {
    Owning first;
    Borrowing second;
    EXPECT_EQ(ThreadExitCallableCount(), before + 2);
    first.Reset(new Value(1));
    Value kept;
    second.Reset(&kept);
    RunThreadExitCallables();  // clears this thread's value of every instance
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_EQ(Value::deleted, 1);
  }
  EXPECT_EQ(ThreadExitCallableCount(), before);  // an ended instance is not called
  RunThreadExitCallables();
}

namespace {

std::atomic<int> functionRuns{0};
std::atomic<bool> ranOnEndingThread{false};
thread_local bool isWorker = false;

void CountThreadEnd() {
  ++functionRuns;
  if (isWorker) ranOnEndingThread = true;
}

}  // namespace

TEST_F(ThreadLocalPtrTest, ThreadExitFunctionsRunOnceOnTheEndingThread) {
  Owning owning;  // makes the lists, whose first function clears the pointers
  const std::size_t functions = ThreadExitFunctionCount();
  EXPECT_GE(functions, 1u);
  static bool registered = false;  // once per process: functions stay listed
  if (!registered) {
    AddThreadExitFunction(&CountThreadEnd);
    registered = true;
    EXPECT_EQ(ThreadExitFunctionCount(), functions + 1);
  }
  functionRuns = 0;
  ranOnEndingThread = false;
  std::thread([&] {
    isWorker = true;
    owning.Reset(new Value);
  }).join();
  EXPECT_EQ(functionRuns, 1);
  EXPECT_TRUE(ranOnEndingThread);
  EXPECT_EQ(Value::deleted, 1);
}

TEST_F(ThreadLocalPtrTest, RunningOutOfSlotsRaisesWindowsErrorAndListsNothing) {
  const std::size_t listed = ThreadExitCallableCount();
  std::vector<std::unique_ptr<Borrowing>> pointers;
  win32::DWORD code = 0;
  for (int i = 0; i != 100000 && code == 0; ++i) {
    try {
      pointers.push_back(std::make_unique<Borrowing>());
    } catch (const Windows::Error& error) {
      code = error.Code();
    }
  }
  EXPECT_EQ(code, win32::ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(ThreadExitCallableCount(), listed + pointers.size());
  pointers.clear();  // every slot is freed again
  EXPECT_EQ(ThreadExitCallableCount(), listed);
  Borrowing fresh;
  EXPECT_EQ(fresh.Get(), nullptr);
}

TEST_F(ThreadLocalPtrTest, VerifySSLParametersAreOwnedPerThread) {
  auto& pointer = ThreadVerifySSLParameters();
  EXPECT_EQ(&pointer, &ThreadVerifySSLParameters());
  EXPECT_EQ(pointer.Get(), nullptr);
  auto filled = [] {
    auto parameters = std::make_unique<VerifySSLParameters>();
    parameters->name.Assign(UTextRange<UTF8>("host.example"));
    parameters->firstText.assign(100, 'a');
    parameters->buffer = std::make_unique<unsigned char[]>(64);
    parameters->secondText.assign(100, 'b');
    parameters->ownedText = std::make_unique<std::string>(100, 'c');
    return parameters.release();
  };
  pointer.Reset(filled());
  std::thread([&] {
    EXPECT_EQ(pointer.Get(), nullptr);
    pointer.Reset(filled());  // deleted when the thread ends
  }).join();
  pointer.Reset(filled());  // the replaced value is deleted
  pointer.Reset(nullptr);
  EXPECT_EQ(pointer.Get(), nullptr);
}
