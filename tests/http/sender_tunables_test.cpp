// The settings a sender takes from the registry when it is made.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/registry/registry_value_access.h"
#include "http/http_request_sender.h"
#include "http/http_request_settings.h"
#include "http/ocsp_cache.h"
#include "tests/http/test_server.h"
#include "tests/win32/registry_test_support.h"
#include "win32/registry_write_batch.h"

namespace {

const std::string kClientSettings = "Software\\Quillon\\TessaryClient\\Settings\\Client\\";

bool SetClientSetting(const std::string& name, std::uint32_t value) {
  const std::string key = kClientSettings + name;
  const std::string text = std::to_string(value);
  return Windows::SetRegistryString(win32::HKEY_LOCAL_MACHINE, UTextRange<UTF8>(std::string_view(key)),
                                    "value", UTextRange<UTF8>(std::string_view(text)));
}

// Writes the pair of generation n in one write batch: a post buffer of n
// KiB and n OCSP hours.
bool WritePair(std::uint32_t n) {
  win32::RegistryWriteBatch batch;
  const bool set = SetClientSetting("_HTTPRequestSender_PostBuffer_Bytes", n * 1024) &&
                   SetClientSetting("_VOQRelay_HTTPRequester_OCSPCacheHours", n);
  return batch.Commit() == 0 && set;
}

}  // namespace

// A program hosting the library writes the post buffer's size and the OCSP
// hours together while it makes senders on another thread: every sender
// takes both from one write, the old pair or the new one.
TEST(SenderTunables, EverySenderTakesBothValuesFromOneWrite) {
  SetUpCryptoForTests();
  PrivateRegistry registry;
  ASSERT_TRUE(WritePair(1));
  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> written{1};
  std::thread writer([&] {
    for (std::uint32_t n = 2; !stop.load(); ++n) {
      if (!WritePair(n)) break;
      written = n;
    }
  });
  const HTTPRequestSettings settings;
  int mixed = 0;
  std::uint32_t first = 0, last = 0;
  for (int i = 0; i < 1000; ++i) {
    const HTTPRequestSender sender(settings);
    const std::uint32_t hours = OCSPCache::Instance().Validity();
    if (sender.PostBufferSize() != std::size_t{hours} * 1024) ++mixed;
    if (i == 0) first = hours;
    last = hours;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(written.load(), 2u);  // the writer wrote while the senders were made
  EXPECT_LT(first, last);         // and the senders saw its writes
}
