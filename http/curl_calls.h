// Thin wrappers over the libcurl calls of the HTTP client: each calls one
// libcurl function and raises curl::Error (or a data-less exception) when it
// fails; a wrapper that raises leaves the handles as they were.
#pragma once

#include <curl/curl.h>

namespace curl {

// curl_easy_init, after the check that the program's crypto set-up has run
// (libcurl's TLS back end may not set OpenSSL up itself). Throws
// easy_init_Failed when there is no handle.
CURL* EasyInit();
// curl_easy_duphandle: a new handle with the options set on the given one
// but none of its state (no connection, no TLS session, no cached name);
// easy_init_Failed when there is none.
CURL* EasyDuplicate(CURL* easy);
// curl_multi_init; multi_init_Failed when there is no handle.
CURLM* MultiInit();
// curl_multi_add_handle; a CURLMcode other than 0 throws.
void MultiAddHandle(CURLM* multi, CURL* easy);
// curl_multi_remove_handle, only for a non-null easy handle.
void MultiRemoveHandle(CURLM* multi, CURL* easy);
// curl_multi_cleanup, only for a non-null handle.
void MultiCleanup(CURLM* multi);
// curl_easy_cleanup, only for a non-null handle.
void EasyCleanup(CURL* easy) noexcept;
// curl_slist_append; the list takes the returned head. No list back throws
// curl_slist_append_Failed and leaves the list unchanged.
void SListAppend(curl_slist*& list, const char* text);
// curl_slist_free_all, only for a non-null list.
void SListFreeAll(curl_slist* list) noexcept;
// curl_multi_perform, called again at once while it answers
// CURLM_CALL_MULTI_PERFORM; returns the number of running transfers.
int MultiPerform(CURLM* multi);
// curl_multi_timeout: milliseconds until libcurl wants to be called, -1 for
// no timeout set.
long MultiTimeout(CURLM* multi);
// curl_multi_wait.
void MultiWait(CURLM* multi, curl_waitfd* extra, unsigned count, int milliseconds, int* ready);
// curl_multi_info_read; no message throws multi_info_read_Failed.
CURLMsg* MultiInfoRead(CURLM* multi);
// curl_easy_pause; 0 and CURLE_BAD_FUNCTION_ARGUMENT (a handle without a
// connection) pass, any other code throws with curl_easy_strerror's text.
void EasyPause(CURL* easy, int mask);

}  // namespace curl
