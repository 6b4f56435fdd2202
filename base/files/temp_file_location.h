// Temporary files: a new, empty file with a unique name in a directory,
// created readable and writable by the user alone.
#pragma once

#include "base/files/file_location.h"
#include "base/strings/utext_range.h"

namespace WindowsPlatform {

// Creates the file "<directory>\<prefix><XXXX>.TMP" (at most three units of
// the prefix are used; XXXX are hexadecimal digits that make the name new)
// and stores its location in `location`. Throws Windows::Error with the
// system's code when no file can be made (a missing directory, a name that
// does not fit, every name taken).
void MakeTempFileName(FileLocation& location, const UTextRange<UTF8>& directory,
                      const UTextRange<UTF8>& prefix);

// MakeTempFileName; throws EmptyFileLocationError for an empty directory.
void MakeTempFileLocation(FileLocation& location, const UTextRange<UTF8>& directory,
                          const UTextRange<UTF8>& prefix);

// A temporary file beside the target, which is about to be replaced by it:
// inside the target when it is an existing directory, else in the target's
// parent (FileLocation::Parent, whose exceptions propagate).
void MakeTempFileLocationNear(FileLocation& location, const FileLocation& target,
                              const UTextRange<UTF8>& prefix);

}  // namespace WindowsPlatform
