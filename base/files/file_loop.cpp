/*
 * Lists a directory through a DirectoryScan once the path has proved to be a directory. The
 * constructor runs Start, which settles initialized_ for good; from then on scan_ keeps the place
 * in the listing.
 */
#include "base/files/file_loop.h"

#include "win32/file_attributes.h"

FileLoop::FileLoop(const FileLocation& directory, const UTextRange<UTF8>& pattern,
                   bool skipIllegalNames) {
  Start(directory, pattern, skipIllegalNames);
}

FileLoop::~FileLoop() { scan_.Close(); }

const FileItem& FileLoop::Current() {
  if (!initialized_) throw FileLoopUninitialized();
  // Overwrites the item that earlier calls returned by reference, so a caller that needs an entry
  // longer must copy it.
  current_ = scan_.Current();
  return current_;
}

void FileLoop::Start(const FileLocation& directory, const UTextRange<UTF8>& pattern,
                     bool skipIllegalNames) {
  if (directory.Attributes() == win32::INVALID_FILE_ATTRIBUTES) {
    initialized_ = false;
    return;
  }
  // The attributes are read again here; reading them may fail now.
  if (!directory.IsDirectory()) {
    initialized_ = false;
    return;
  }
  initialized_ = true;
  scan_.Start(directory, pattern, skipIllegalNames);
}
