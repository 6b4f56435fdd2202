// Threads that set the crypto up at the same time: one of them does it, the
// others find it done. A process of its own, as every set-up test needs.
#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/setup/crypto_setup.h"
#include "fips_fixture.h"

TEST(CryptoSetUpRace, ThreadsRacingToSetUpRunItOnce) {
  ASSERT_FALSE(IsCryptoSetUp()) << "run each test in a process of its own (ctest does)";
  const fips_fixture::LibPath libPath;
  constexpr int kThreads = 8;
  std::vector<int> results(kThreads, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&results, i] {
      try {
        results[i] = SetUpCrypto(0, nullptr, true);
      } catch (...) {
        results[i] = -2;
      }
      if (!IsCryptoSetUp()) results[i] = -3;
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::sort(results.begin(), results.end());
  std::vector<int> expected(kThreads, 2);
  expected[0] = 0;
  EXPECT_EQ(results, expected);
}
