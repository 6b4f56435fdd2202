// Retrying a file operation that something else holds up for a moment (a
// virus scanner, an indexer, another process with the file open).
#pragma once

#include <cstdint>
#include <functional>

#include "base/files/file_location.h"
#include "base/strings/utext_range.h"

// Observer of retried operations. Both calls do nothing here; the caller of
// the retried operation owns the log.
class FileRetryLog {
 public:
  virtual ~FileRetryLog() = default;

  // The operation succeeded on attempt `attempts` (2 to 9), after failures.
  virtual void Recovered(const UTextRange<UTF8>& operation, const FileLocation& from,
                         const FileLocation& to, std::int32_t attempts);
  // The last attempt (`attempts`, 9) failed too; its exception follows.
  virtual void GaveUp(const UTextRange<UTF8>& operation, const FileLocation& from,
                      const FileLocation& to, std::int32_t attempts);
};

namespace WindowsPlatform {

using FileOperation = std::function<void(const FileLocation& from, const FileLocation& to)>;

// Runs the operation up to nine times until it returns, waiting 40 ms before
// the second attempt and twice as long before each further one (40, 80, ...,
// 5120 ms; 10.2 s in all). EmptyFileLocationError is thrown on at once, as
// no retry can mend it; after the ninth failure the log hears GaveUp and the
// ninth exception reaches the caller. A success after a failure is told to
// the log with Recovered. The thread is blocked while it waits (win32::Sleep).
void RetryFileOperation(const FileOperation& operation, const UTextRange<UTF8>& name,
                        const FileLocation& from, const FileLocation& to, FileRetryLog& log);

}  // namespace WindowsPlatform
