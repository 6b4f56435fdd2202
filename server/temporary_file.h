// TemporaryFile: a file written under a temporary name beside its target,
// then moved over the target in one step, so that readers of the target see
// its old contents or the new ones, never a part.
#pragma once

#include "base/files/file_location.h"
#include "base/files/file_reading_path.h"
#include "base/strings/utext_range.h"

class TemporaryFile {
 public:
  // Picks a new name with the prefix in the target's directory (inside the
  // target when it is an existing directory, else in its parent), creates
  // the file readable and writable by the owner alone and opens it for
  // writing. When the opening fails the new file is removed again and the
  // failure propagates.
  TemporaryFile(const FileLocation& target, const UTextRange<UTF8>& prefix);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // Removes the file when it was not committed; never throws.
  ~TemporaryFile();

  // Flushes and closes the file if it is still open, then moves it over the
  // destination, replacing it (ForceMoveFile, retried while something holds
  // the files). Afterwards the file is the destination's: the destructor
  // leaves it alone. A failure propagates and the destructor removes the
  // file.
  void Commit(const FileLocation& destination);

  WindowsPlatform::FileWritingPath& Path() noexcept { return path_; }
  const FileLocation& Location() const noexcept { return location_; }

 private:
  FileLocation location_;
  WindowsPlatform::FileWritingPath path_;
  bool committed_ = false;
};
