/*
 * Runs an operation again after a failure, with doubling pauses, and reports the outcome of
 * retried runs to a log. As the operation may run several times, it must bear being repeated after
 * a partial failure.
 */
#include "base/files/file_retry.h"

#include "base/files/file_io_error.h"
#include "win32/sleep.h"

void FileRetryLog::Recovered(const UTextRange<UTF8>&, const FileLocation&, const FileLocation&,
                             std::int32_t) {}

void FileRetryLog::GaveUp(const UTextRange<UTF8>&, const FileLocation&, const FileLocation&,
                          std::int32_t) {}

namespace WindowsPlatform {
namespace {

constexpr std::int32_t kAttempts = 9;
constexpr win32::DWORD kFirstDelayMilliseconds = 40;

}  // namespace

void RetryFileOperation(const FileOperation& operation, const UTextRange<UTF8>& name,
                        const FileLocation& from, const FileLocation& to, FileRetryLog& log) {
  win32::DWORD delay = kFirstDelayMilliseconds;
  for (std::int32_t attempt = 1;; ++attempt) {
    try {
      operation(from, to);
    } catch (const EmptyFileLocationError&) {
      throw;
    } catch (...) {
      if (attempt >= kAttempts) {
        // Called while the operation's exception is still held; if the log throws here, its
        // exception replaces that one.
        log.GaveUp(name, from, to, attempt);
        throw;
      }
      win32::Sleep(delay);
      delay *= 2;
      continue;
    }
    // Outside the try block, so an exception from the log does not run a finished operation again.
    if (attempt > 1) log.Recovered(name, from, to, attempt);
    return;
  }
}

}  // namespace WindowsPlatform
