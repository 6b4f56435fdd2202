#include "crypto/openssl/openssl_error_queue.h"

#include <openssl/err.h>

namespace OpenSSL {

QueuedErrors TakeQueuedErrors() noexcept {
  QueuedErrors taken;
  while (const unsigned long code = ERR_get_error()) {
    if (taken.count < QueuedErrors::kCapacity) taken.codes[taken.count++] = code;
  }
  return taken;
}

// An empty queue cannot be marked: the scope then empties it at the end. A
// mark that an exception took with the codes below it leaves nothing to
// stop at, and the pop empties the queue as well.
ErrorQueueScope::ErrorQueueScope() noexcept
    : marked_(ERR_peek_last_error() != 0 && ERR_set_mark() == 1) {}

ErrorQueueScope::~ErrorQueueScope() {
  if (marked_) {
    ERR_pop_to_mark();
  } else {
    ERR_clear_error();
  }
}

}  // namespace OpenSSL
