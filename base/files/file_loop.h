// FileLoop: the entries of one existing directory that match a wildcard
// pattern, each handed out as a FileItem.
//
//   FileLoop loop(directory, UTextRange<UTF8>("*.crt"), false);
//   while (loop.IsInitialized() && loop.HasMore()) {
//     const FileItem& item = loop.Current();
//     item.RequireFound();
//     ... item.Location(), item.FindData() ...
//     loop.Next();
//   }
//
// A directory that does not exist, or a path that is a file, gives a loop
// that is not initialized and lists nothing; it is decided once, at
// construction.
#pragma once

#include "base/files/directory_scan.h"
#include "base/files/file_item.h"
#include "base/files/file_location.h"
#include "base/strings/debuggable_exception.h"
#include "base/strings/utext_range.h"

// The entry of a loop that is not initialized was asked for.
class FileLoopUninitialized : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("FileLoopUninitialized")
};

class FileLoop {
 public:
  // Starts the listing (see DirectoryScan; an empty pattern lists every
  // entry). Throws InvalidFileAttrs (code 0) when the attributes of the
  // directory could be read once but not a second time.
  FileLoop(const FileLocation& directory, const UTextRange<UTF8>& pattern,
           bool skipIllegalNames);
  FileLoop(const FileLoop&) = delete;
  FileLoop& operator=(const FileLoop&) = delete;
  ~FileLoop();

  // True when the directory existed and its listing was started.
  bool IsInitialized() const noexcept { return initialized_; }
  // Whether an entry is at hand (never for a loop that is not initialized).
  bool HasMore() const noexcept { return scan_.HasMore(); }
  // A copy of the entry at hand, kept in the loop until the next call.
  // Throws FileLoopUninitialized for a loop that is not initialized.
  const FileItem& Current();
  // Moves to the next entry.
  void Next() { scan_.Next(); }

  DirectoryScan& Scan() noexcept { return scan_; }

 private:
  void Start(const FileLocation& directory, const UTextRange<UTF8>& pattern,
             bool skipIllegalNames);

  DirectoryScan scan_;
  bool initialized_ = false;
  FileItem current_;
};
