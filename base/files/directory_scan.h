// DirectoryScan: the walk over the entries of one directory that match a
// wildcard pattern, with FindFirstFileW and FindNextFileW.
//
// "." and ".." are never reported. Entries come in the order the system
// reports them; subdirectories are reported like files; nothing is sorted and
// nothing is entered. A name is reported when the wildcard rule of
// PathMatchSpecW accepts it for the pattern or, in the mode that skips
// illegal names, when it holds no byte that a file name may not hold (the
// pattern is then not tested again). The search handle is closed as soon as
// the system reports the end.
#pragma once

#include "base/files/file_item.h"
#include "base/files/file_location.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "win32/win32_types.h"

class DirectoryScan {
 public:
  // Idle: done, no search open.
  DirectoryScan() noexcept = default;
  DirectoryScan(const DirectoryScan&) = delete;
  DirectoryScan& operator=(const DirectoryScan&) = delete;
  // Closes the search.
  ~DirectoryScan();

  // Starts listing the directory (a search still open is closed first) and
  // stops at the first matching entry. An empty pattern is "*.*". A search
  // the system refuses (nothing matches, the directory is gone or cannot be
  // read) gives an empty listing, not an exception. Throws the strict
  // conversion's WindowsCharacterSetResult for a pattern that is not UTF-8
  // when the pattern is tested.
  void Start(const FileLocation& directory, const UTextRange<UTF8>& pattern,
             bool skipIllegalNames);

  // The text handed to the search: the directory, a separator unless it ends
  // in one (or is empty), and the pattern.
  CopiedUString<UTF8> SearchText() const;

  // From the entry the search currently holds, moves on to the first one
  // that is reported (see above), or ends the scan.
  void SkipToMatch();

  // The wildcard rule of PathMatchSpecW for the name and the pattern; false
  // for a name that cannot be made a wide path.
  bool Matches(const UTextRange<UTF8>& name) const;

  // Advances to the next reported entry; nothing when done.
  void Next();

  // Whether an entry is at hand.
  bool HasMore() const noexcept { return !done_; }

  // The entry at hand: its location (the directory joined with its name),
  // the system's entry data, and found while it holds an entry.
  const FileItem& Current() const noexcept { return current_; }

  // Closes the search and forgets the directory, the pattern and the entry.
  void Close() noexcept;

 private:
  // Closes the search handle when one is open.
  void CloseSearch() noexcept;

  bool done_ = true;
  bool skipIllegalNames_ = false;
  FileLocation directory_;
  win32::HANDLE search_ = win32::INVALID_HANDLE_VALUE;
  FileItem current_;
  CopiedUString<UTF8> pattern_;
};
