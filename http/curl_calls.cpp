/*
 * Turns libcurl's failure results, null pointers and status codes, into C++ exceptions, so that
 * callers need no checks of their own. Multi-handle codes go through CheckMulti, while calls that
 * return a pointer throw an exception of their own kind. EasyCleanup and SListFreeAll cannot fail
 * and are noexcept; MultiCleanup can throw, which matters in a destructor.
 */
#include "http/curl_calls.h"

#include "http/curl_global_start.h"
#include "http/curl_error.h"

namespace curl {
namespace {

void CheckMulti(CURLMcode code) {
  if (code != CURLM_OK) throw Error(static_cast<unsigned>(code));
}

}  // namespace

CURL* EasyInit() {
  // When StartLibcurl answers false, curl_easy_init is not called and the same exception is thrown
  // as for a missing handle.
  CURL* easy = StartLibcurl() ? curl_easy_init() : nullptr;
  if (easy == nullptr) throw easy_init_Failed();
  return easy;
}

CURL* EasyDuplicate(CURL* easy) {
  CURL* copy = curl_easy_duphandle(easy);
  if (copy == nullptr) throw easy_init_Failed();
  return copy;
}

CURLM* MultiInit() {
  CURLM* multi = curl_multi_init();
  if (multi == nullptr) throw multi_init_Failed();
  return multi;
}

void MultiAddHandle(CURLM* multi, CURL* easy) { CheckMulti(curl_multi_add_handle(multi, easy)); }

void MultiRemoveHandle(CURLM* multi, CURL* easy) {
  if (easy != nullptr) CheckMulti(curl_multi_remove_handle(multi, easy));
}

void MultiCleanup(CURLM* multi) {
  if (multi != nullptr) CheckMulti(curl_multi_cleanup(multi));
}

void EasyCleanup(CURL* easy) noexcept {
  if (easy != nullptr) curl_easy_cleanup(easy);
}

void SListAppend(curl_slist*& list, const char* text) {
  // The result goes into head first: curl_slist_append returns null on failure, and storing that
  // in list would lose the entries already there.
  curl_slist* head = curl_slist_append(list, text);
  if (head == nullptr) throw curl_slist_append_Failed();
  list = head;
}

void SListFreeAll(curl_slist* list) noexcept {
  if (list != nullptr) curl_slist_free_all(list);
}

int MultiPerform(CURLM* multi) {
  int running = 0;
  CURLMcode code;
  do {
    code = curl_multi_perform(multi, &running);
  } while (code == CURLM_CALL_MULTI_PERFORM);
  CheckMulti(code);
  return running;
}

long MultiTimeout(CURLM* multi) {
  // libcurl itself writes -1 when no timeout is set.
  long milliseconds = -1;
  CheckMulti(curl_multi_timeout(multi, &milliseconds));
  return milliseconds;
}

void MultiWait(CURLM* multi, curl_waitfd* extra, unsigned count, int milliseconds, int* ready) {
  CheckMulti(curl_multi_wait(multi, extra, count, milliseconds, ready));
}

CURLMsg* MultiInfoRead(CURLM* multi) {
  int left = 0;
  // The message belongs to libcurl and does not outlive the removal or cleanup of its handle, so
  // copy what is needed before that. The count in left is dropped.
  CURLMsg* message = curl_multi_info_read(multi, &left);
  if (message == nullptr) throw multi_info_read_Failed();
  return message;
}

void EasyPause(CURL* easy, int mask) {
  const CURLcode code = curl_easy_pause(easy, mask);
  if (code != CURLE_OK && code != CURLE_BAD_FUNCTION_ARGUMENT) {
    throw Error(static_cast<int>(code), curl_easy_strerror(code));
  }
}

}  // namespace curl
