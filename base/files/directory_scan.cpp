/*
 * Walks the entries of one directory with a Win32 find handle and keeps the entry at hand in
 * current_. Start opens the search and Next advances it; both then hand over to SkipToMatch, which
 * tests the raw find data and either builds the reported item or ends the scan. An invalid search_
 * is how the end travels: CloseSearch sets it, and SkipToMatch turns it into done_.
 */
#include "base/files/directory_scan.h"

#include "base/errors/utf_conversions.h"
#include "base/files/windows_path.h"
#include "base/format/format_arguments.h"
#include "base/strings/file_name.h"
#include "win32/find_files.h"
#include "win32/path_pattern_match.h"

DirectoryScan::~DirectoryScan() { Close(); }

void DirectoryScan::Start(const FileLocation& directory, const UTextRange<UTF8>& pattern,
                          bool skipIllegalNames) {
  CloseSearch();
  done_ = false;
  skipIllegalNames_ = skipIllegalNames;
  directory_ = directory;
  pattern_ = pattern.IsEmpty() ? CopiedUString<UTF8>(UTextRange<UTF8>("*.*"))
                               : CopiedUString<UTF8>(pattern);
  const CopiedUString<UTF8> searchText = SearchText();
  const CopiedUString<UTF16> path =
      WindowsPlatform::ToWindowsPath(searchText.Text(), WindowsPlatform::kFilePathLimit);
  search_ = win32::FindFirstFileW(path.Data(), &current_.findData_);
  // FindFirstFileW has already filled in the first entry, so the filter must run before any
  // advance; calling Next here would lose that entry.
  SkipToMatch();
}

CopiedUString<UTF8> DirectoryScan::SearchText() const {
  CopiedUString<UTF8> directory = directory_.Text();
  // An empty directory gets no separator, since "*.txt" would otherwise become a search of the
  // root.
  if (!directory.IsEmpty() && !WindowsPlatform::IsPathSeparator(directory.end()[-1])) {
    directory += FileLocation::kSeparator;
  }
  return FormatArguments<2>(FormatArguments<1>(FormatString("{p}{w}"), directory), pattern_)
      .Expand();
}

void DirectoryScan::SkipToMatch() {
  for (;;) {
    if (search_ == win32::INVALID_HANDLE_VALUE) {
      done_ = true;
      current_.found_ = false;
      return;
    }
    const CopiedUString<UTF8> name =
        UTF16ToUTF8(UTextRange<UTF16>(current_.findData_.cFileName));
    const UTextRange<UTF8> text = name.Text();
    bool reported = false;
    if (!text.IsEmpty() && text != UTextRange<UTF8>(".") && text != UTextRange<UTF8>("..")) {
      reported = skipIllegalNames_ ? !WindowsPlatform::ContainsIllegalFileNameCharacter(text)
                                   : Matches(text);
    }
    if (reported) {
      current_.location_ = FileLocation(directory_, text);
      current_.found_ = true;
      return;
    }
    // When the entries run out, the handle becomes invalid and the next round takes the ending
    // branch above, so stale find data is not tested again.
    if (!win32::FindNextFileW(search_, &current_.findData_)) CloseSearch();
  }
}

// Only the name's conversion is guarded. A pattern that cannot be converted throws out of Start or
// Next.
bool DirectoryScan::Matches(const UTextRange<UTF8>& name) const {
  CopiedUString<UTF16> wideName;
  try {
    wideName = WindowsPlatform::ToWindowsPath(name, WindowsPlatform::kFilePathLimit);
  } catch (...) {
    return false;
  }
  const CopiedUString<UTF16> widePattern = WindowsPlatform::MakeWideText(pattern_.Text());
  return win32::PathMatchSpecW(wideName.Data(), widePattern.Data()) != win32::FALSE;
}

void DirectoryScan::Next() {
  // Keeps FindNextFileW from being called with the invalid handle of a finished scan.
  if (done_) return;
  if (!win32::FindNextFileW(search_, &current_.findData_)) CloseSearch();
  SkipToMatch();
}

void DirectoryScan::Close() noexcept {
  CloseSearch();
  done_ = true;
  skipIllegalNames_ = false;
  pattern_.Clear();
  current_ = FileItem();
  directory_ = FileLocation();
}

void DirectoryScan::CloseSearch() noexcept {
  if (search_ == win32::INVALID_HANDLE_VALUE) return;
  win32::FindClose(search_);
  search_ = win32::INVALID_HANDLE_VALUE;
}
