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

ErrorQueueAside::ErrorQueueAside() noexcept {
  while (ERR_clear_last_mark() == 1) ++marks_;
  const char* file = nullptr;
  int line = 0;
  const char* function = nullptr;
  const char* data = nullptr;
  int flags = 0;
  while (const unsigned long code = ERR_get_error_all(&file, &line, &function, &data, &flags)) {
    if (count_ == kept_.size()) continue;  // more than the queue holds: cannot happen
    Kept& kept = kept_[count_++];
    kept.code = code;
    kept.line = line;
    kept.hasText = (flags & ERR_TXT_STRING) != 0;
    try {
      kept.file = file;
      kept.function = function;
      if (kept.hasText) kept.text = data;
    } catch (...) {
      kept.hasText = false;  // no memory for the texts: the code comes back without them
    }
  }
}

ErrorQueueAside::~ErrorQueueAside() {
  ERR_clear_error();
  for (std::size_t i = 0; i < count_; ++i) {
    const Kept& kept = kept_[i];
    ERR_new();
    ERR_set_debug(kept.file.c_str(), kept.line, kept.function.c_str());
    if (kept.hasText) {
      ERR_set_error(ERR_GET_LIB(kept.code), ERR_GET_REASON(kept.code), "%s", kept.text.c_str());
    } else {
      ERR_set_error(ERR_GET_LIB(kept.code), ERR_GET_REASON(kept.code), nullptr);
    }
  }
  for (int i = 0; i < marks_ && count_ != 0; ++i) ERR_set_mark();
}

}  // namespace OpenSSL
