// The operations of FileLocation that refuse an empty location, a root or a
// text without a separator with a file error. They live apart from
// file_location.cpp because the file errors themselves take locations
// (file_io_error.h): the location stays below its errors.
#include "base/files/file_location.h"

#include <utility>

#include "base/files/file_io_error.h"

using WindowsPlatform::IsPathSeparator;

FileLocation::FileLocation(const FileLocation& base, const UTextRange<UTF8>& relative) {
  if (base.IsEmpty()) throw EmptyFileLocationError();
  const UTextRange<UTF8> trimmed = TrimSeparators(relative);
  CopiedUString<UTF8> joined(base.text_);
  if (!trimmed.IsEmpty()) {
    if (!IsPathSeparator(joined.end()[-1])) joined += kSeparator;
    joined.Append(trimmed);
  }
  text_ = std::move(joined);
}

bool FileLocation::IsRoot() const {
  if (IsEmpty()) throw EmptyFileLocationError();
  return FileLocationRoot::Of(text_).isRootOnly;
}

FileLocation FileLocation::Parent() const {
  if (IsRoot()) throw RootHasNoParent(*this, 0);
  const char* last = nullptr;
  for (const char* p = text_.end(); p != text_.begin();) {
    if (IsPathSeparator(*--p)) {
      last = p;
      break;
    }
  }
  if (last == nullptr) throw InvalidFileLocation(*this, 0);
  if (last == text_.begin()) return FileLocation(UTextRange<UTF8>(&kSeparator, &kSeparator + 1));
  return FileLocation(UTextRange<UTF8>(text_.begin(), last));
}

void FileLocation::Parent(FileLocation& parent) const { parent = Parent(); }

void FileLocation::ParentInto(FileLocation& parent) const { parent = Parent(); }

FileLocation FileLocation::Join(const UTextRange<UTF8>& component) const {
  return FileLocation(*this, component);
}
