/*
 * Waits once for activity on a multi handle, within the caller's limit.
 */
#include "http/wait_for_transfer_activity.h"

#include "http/curl_calls.h"
#include "win32/sleep.h"

void WaitForTransferActivity(CURLM* multi, long limitMilliseconds) {
  long timeout = curl::MultiTimeout(multi);
  if (timeout <= 0) timeout = 10000;
  if (limitMilliseconds < 1) limitMilliseconds = 1;
  // With a timeout of 0 and a limit of 250, 10000 is cut to 250 here.
  if (timeout > limitMilliseconds) timeout = limitMilliseconds;
  int ready = 0;
  curl::MultiWait(multi, nullptr, 0, static_cast<int>(timeout), &ready);
  if (ready == 0) win32::Sleep(1);
}
