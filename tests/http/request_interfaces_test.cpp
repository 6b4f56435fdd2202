/*
 * Checks three small pieces on their own, without a server: the base request receiver that
 * discards what it is given, the sending of a header map into a receiver, and the cache of
 * revocation answers. The cache is one instance for the whole process, so its entries and its
 * validity outlast the test that sets them.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/pipeline/ignore_receivers.h"
#include "http/http_request_receiver.h"
#include "http/ocsp_cache.h"
#include "http/send_headers.h"
#include "url/http_header_map.h"
#include "tests/http/header_recorder.h"

TEST(RequestInterfaces, TheBaseReceiverTakesEverythingAndKeepsNothing) {
  HTTPRequestReceiver base;
  base.StartRequest(HTTPMethod::POST, "https://host/");
  // Compares addresses, not contents: header values and both kinds of body must go to the one
  // shared receiver that ignores its input.
  EXPECT_EQ(&base.BeginHeader("Name"), &IgnoreDataReceiver::Instance());
  base.EndHeader();
  EXPECT_EQ(&base.BeginBody(3), &IgnoreDataReceiver::Instance());
  EXPECT_EQ(&base.BeginTypedBody(3, "text/plain"), &IgnoreDataReceiver::Instance());
  base.EndRequest();
}

TEST(RequestInterfaces, SendHeadersSendsEveryValueOfEveryName) {
  HTTPHeaderMap headers;
  headers.Add("Accept", "a");
  headers.Add("X-Multi", "1");
  headers.Add("x-multi", "2");
  headers.Add("X-MULTI", "3");
  HeaderRecorder recorder;
  SendHeaders(recorder, headers);
  // One value of Accept and three of X-Multi: each value goes out as a header of its own, begun
  // and ended, not joined into one.
  ASSERT_EQ(recorder.headers.size(), 4u);
  EXPECT_EQ(recorder.ended, 4);
  std::vector<std::pair<std::string, std::string>> multi;
  for (const auto& header : recorder.headers) {
    // Accept is left out so that the check below does not depend on which name is sent first.
    if (header.first != "Accept") multi.push_back(header);
  }
  // One name (its first spelling) with its three values in the order added.
  EXPECT_EQ(multi, (std::vector<std::pair<std::string, std::string>>{
                       {"X-Multi", "1"}, {"X-Multi", "2"}, {"X-Multi", "3"}}));

  HeaderRecorder none;
  SendHeaders(none, HTTPHeaderMap());
  EXPECT_TRUE(none.headers.empty());
}

TEST(OCSPCache, BelievesAStatusForItsValidity) {
  OCSPCache& cache = OCSPCache::Instance();
  cache.SetValidity(6);
  cache.Store("revoked.example", OCSPCache::kRevoked);
  cache.Store("good.example", OCSPCache::kNotRevoked);
  cache.Store("unknown.example", OCSPCache::kUnknown);
  EXPECT_EQ(cache.Lookup("revoked.example"), OCSPCache::kRevoked);
  EXPECT_EQ(cache.Lookup("good.example"), OCSPCache::kNotRevoked);
  EXPECT_EQ(cache.Lookup("unknown.example"), OCSPCache::kUnknown);  // means: check again
  // A name never stored gives the same answer as a stored kUnknown, so a caller cannot tell the
  // two apart and need not.
  EXPECT_EQ(cache.Lookup("never.example"), OCSPCache::kUnknown);
  // With a validity of 0 nothing is believed, and the entry goes.
  cache.SetValidity(0);
  // This lookup itself removes the entry, which is why the next one still gives kUnknown after the
  // validity is back at 6.
  EXPECT_EQ(cache.Lookup("revoked.example"), OCSPCache::kUnknown);
  cache.SetValidity(6);
  EXPECT_EQ(cache.Lookup("revoked.example"), OCSPCache::kUnknown);
  // Not looked up while the validity was 0, so its entry was never removed and counts again:
  // validity is judged at lookup, and changing it clears nothing.
  EXPECT_EQ(cache.Lookup("good.example"), OCSPCache::kNotRevoked);
}
