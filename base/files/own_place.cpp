#include "base/files/own_place.h"

#include <cstdio>
#include <string>

#include "base/files/file_error_mapping.h"
#include "base/files/file_io_error.h"
#include "win32/errno_map.h"
#include "win32/place_ownership.h"

namespace WindowsPlatform {

CopiedUString<UTF8> PlaceFaultReason(const win32::PlaceFinding& finding) {
  std::string reason;
  switch (finding.fault) {
    case win32::PlaceFault::Owner:
      reason = "owned by user id " + std::to_string(finding.owner) + ", not by user id " +
               std::to_string(finding.user) + " that runs the program";
      if (finding.above && finding.user != 0) reason += " nor by root";
      break;
    case win32::PlaceFault::GroupMayWrite:
      reason = "its group may write it";
      break;
    case win32::PlaceFault::OthersMayWrite:
      reason = finding.above ? "every user may write it and it is not sticky"
                             : "every user may write it";
      break;
    case win32::PlaceFault::OthersMayRead: {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", finding.mode);
      reason = std::string("other users may read it (mode ") + mode + ")";
      break;
    }
    case win32::PlaceFault::None:
      break;
  }
  // A place reached through a link: the link is named with it.
  if (!finding.link.empty() && finding.link != finding.path) {
    reason += "; reached through the link \"" + finding.link + "\"";
  }
  return CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(reason)));
}

void RequireOwnPlace(const FileLocation& place, const FileLocation& above) {
  const std::string path(place.TextRange().begin(), place.TextRange().end());
  const std::size_t aboveLength = above.TextRange().Length();
  win32::PlaceFinding finding;
  if (const int error = win32::JudgePlace(path, aboveLength, finding)) {
    ThrowFileSystemError(place, win32::ErrorFromErrno(error, win32::ErrnoContext::General,
                                                      path.c_str()));
  }
  if (finding.fault == win32::PlaceFault::None) return;
  throw UnsafeFileError(FileLocation(UTextRange<UTF8>(std::string_view(finding.path))),
                        PlaceFaultReason(finding).Text());
}

}  // namespace WindowsPlatform
