// OpenSSL's per-thread error queue, kept by one rule: an OpenSSL failure
// either becomes the exception that reports it (an OpenSSLError takes the
// queued codes into its text the moment it is made) or is dropped by an
// ErrorQueueScope, and every function that OpenSSL or libcurl calls back
// opens such a scope, so that it leaves the queue as it found it. Nothing
// else clears the queue, and nothing is left on it for a later, unrelated
// result to report: libcurl, for one, words a failed handshake after the
// oldest queued code (a rejected certificate is code 60 only while nothing
// else is queued).
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace OpenSSL {

// Codes taken off the queue, oldest first.
struct QueuedErrors {
  static constexpr std::size_t kCapacity = 16;  // the size of OpenSSL's queue
  std::array<unsigned long, kCapacity> codes{};
  std::size_t count = 0;
};

// Empties the calling thread's queue into the result.
QueuedErrors TakeQueuedErrors() noexcept;

// For its lifetime, what OpenSSL queues on this thread is dropped when the
// scope ends; codes queued before it began stay, unless an exception made
// inside took them. Open one around a call whose failure is an answer rather
// than an error (a trial signature check, a read that may find nothing more),
// and at the top of each callback.
class ErrorQueueScope {
 public:
  ErrorQueueScope() noexcept;
  ~ErrorQueueScope();
  ErrorQueueScope(const ErrorQueueScope&) = delete;
  ErrorQueueScope& operator=(const ErrorQueueScope&) = delete;

 private:
  bool marked_;  // the queue held codes at the start, and the newest is marked
};

// For its lifetime, the codes queued on this thread before it began are
// kept aside, so that the queue holds only what the calls made meanwhile
// queue: a load whose own failures are judged (ThrowIfQueueShowsShortage)
// is not judged by a code an earlier, unrelated call left. When it ends,
// what is queued then is dropped and the earlier codes come back in their
// order, with their texts, under as many marks as the queue held (OpenSSL
// shows no more of a mark than that it is there, so they all go on the
// newest code, where the ErrorQueueScope opened before it put its own).
class ErrorQueueAside {
 public:
  ErrorQueueAside() noexcept;
  ~ErrorQueueAside();
  ErrorQueueAside(const ErrorQueueAside&) = delete;
  ErrorQueueAside& operator=(const ErrorQueueAside&) = delete;

 private:
  struct Kept {
    unsigned long code = 0;
    std::string file;
    int line = 0;
    std::string function;
    bool hasText = false;
    std::string text;
  };
  std::array<Kept, QueuedErrors::kCapacity> kept_;
  std::size_t count_ = 0;
  int marks_ = 0;
};

}  // namespace OpenSSL
