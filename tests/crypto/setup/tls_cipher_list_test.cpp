// The setting is process-wide; CTest runs each case in a process of its own,
// so the first case sees the text the process starts with.
#include "crypto/setup/tls_cipher_list.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

namespace {

std::string Text() {
  const CopiedUString<UTF8> text = TLSCipherListText();
  return std::string(text.begin(), text.end());
}

void Set(const std::string& text) { SetTLSCipherList(UTextRange<UTF8>(std::string_view(text))); }

TEST(TLSCipherListTest, TheProcessStartsWithTheDefaultThatOpenSSLAccepts) {
  EXPECT_EQ(Text(), "HIGH:!ADH:!AECDH:!kDH:!kECDH:!kRSA:!PSK:!SRP:!SHA1");
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(SSL_CTX_set_cipher_list(context, Text().c_str()), 1);
  SSL_CTX_free(context);
}

TEST(TLSCipherListTest, EachSetReplacesTheText) {
  struct Case {
    const char* set;
    const char* stored;
  };
  const Case cases[] = {
      {"ECDHE+AESGCM:!aNULL", "ECDHE+AESGCM:!aNULL"},
      {"", kDefaultTLSCipherList},  // an empty text brings the default back
      {"HIGH", "HIGH"},
      {"HIGH:caf\xC3\xA9", "HIGH:caf\xC3\xA9"},        // the ANSI code page is UTF-8 here
      {"HIGH:\xFF:x", "HIGH:\xEF\xBF\xBD:x"},          // an invalid byte is substituted
      {"HIGH:\xED\xA0\x80", "HIGH:\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a lone surrogate, byte by byte
      {"", kDefaultTLSCipherList},
  };
  for (const Case& c : cases) {
    Set(c.set);
    EXPECT_EQ(Text(), c.stored) << c.set;
  }
}

TEST(TLSCipherListTest, ConcurrentSetsReplaceTheTextWhole) {
  const std::string first(100, 'a'), second(200, 'b');  // both beyond the inline buffer
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (const std::string* text : {&first, &second}) {
    writers.emplace_back([&stop, text] {
      while (!stop) Set(*text);
    });
  }
  for (int i = 0; i < 2000; ++i) {
    const std::string seen = Text();
    ASSERT_TRUE(seen == first || seen == second || seen == kDefaultTLSCipherList) << seen;
  }
  stop = true;
  for (std::thread& writer : writers) writer.join();
}

}  // namespace
