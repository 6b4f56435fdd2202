// FileLocation: a file or directory path held as UTF-8 text.
//
// Both '\' and '/' are read as separators. The text is kept as given: the
// separators are not unified, "." and ".." are not resolved, case is kept and
// a relative text stays relative; the only change on construction is that one
// trailing separator of a text of two or more bytes is dropped. Joining and
// taking the parent are pure text operations; the separator they write is
// this platform's, '/'. The text becomes a wide system path only at a system
// call (windows_path.h).
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// What the root analysis of a path text finds.
struct FileLocationRoot {
  // The text is nothing but a root: one separator, a drive ("C:"), or a UNC
  // server part ("\\server" with no further separator).
  bool isRootOnly = false;
  // The text begins with two backslashes.
  bool isUNC = false;
  // The text begins with an ASCII letter followed by ':'.
  bool hasDrive = false;

  // The analysis of a text; a trailing separator counts like any other byte,
  // so "C:\" and "\\server\" are not roots, and "//server" is not UNC.
  static FileLocationRoot Of(const UTextRange<UTF8>& text) noexcept;
};

class FileLocation {
 public:
  // The separator that joins write.
  static constexpr char kSeparator = '/';

  // The empty location.
  FileLocation() noexcept = default;
  // The text, taken over (the given string is left empty), without one
  // trailing separator.
  explicit FileLocation(CopiedUString<UTF8>&& text);
  // A copy of the text, without one trailing separator.
  explicit FileLocation(const UTextRange<UTF8>& text);
  // The relative text, without its leading and trailing separators, joined
  // to the base with '/' (none is added when the base already ends in a
  // separator); separators inside the relative text are kept. A relative
  // text of separators only gives the base. Throws EmptyFileLocationError
  // when the base is empty. A FileName can be given as the relative text.
  FileLocation(const FileLocation& base, const UTextRange<UTF8>& relative);

  FileLocation(const FileLocation&) = default;
  FileLocation(FileLocation&&) noexcept = default;
  FileLocation& operator=(const FileLocation&) = default;
  FileLocation& operator=(FileLocation&&) noexcept = default;

  // A copy of the path text.
  CopiedUString<UTF8> Text() const { return text_; }
  // The path text, valid while the location is unchanged.
  UTextRange<UTF8> TextRange() const noexcept { return text_.Text(); }
  bool IsEmpty() const noexcept { return text_.IsEmpty(); }

  // True when the text is nothing but a root (FileLocationRoot::isRootOnly).
  // Throws EmptyFileLocationError for the empty location.
  bool IsRoot() const;

  // The location one level up: the text before the last separator (with one
  // trailing separator dropped, as on construction); "/" when the only
  // separator is the first byte. Throws EmptyFileLocationError for the empty
  // location, RootHasNoParent for a root and InvalidFileLocation for a text
  // without a separator.
  FileLocation Parent() const;
  // The same, stored into `parent`.
  void Parent(FileLocation& parent) const;
  void ParentInto(FileLocation& parent) const;

  // A new location: this one extended by one component, joined as by the
  // (base, relative) constructor, whose errors it throws.
  FileLocation Join(const UTextRange<UTF8>& component) const;

  // The text without its leading and trailing separators, any number of each.
  static UTextRange<UTF8> TrimSeparators(const UTextRange<UTF8>& text) noexcept;

  // Index of the last occurrence of the byte in the text, or -1.
  std::int32_t FindLast(char byte) const noexcept;

  // The Win32 attribute word of what is at the location (symbolic links
  // followed): INVALID_FILE_ATTRIBUTES for the empty location, without a
  // system call, and when nothing can be read there. Throws only the
  // conversion errors of the wide path.
  std::uint32_t Attributes() const;
  // Whether the attributes can be read: something is there.
  bool Exists() const;
  // Whether the attributes have the directory bit. Throws InvalidFileAttrs
  // (code 0) when they cannot be read.
  bool IsDirectory() const;
  // Whether the attributes lack the directory bit. Throws InvalidFileAttrs
  // (code 0) when they cannot be read.
  bool IsFile() const;

  friend bool operator==(const FileLocation& a, const FileLocation& b) noexcept {
    return a.TextRange() == b.TextRange();
  }

 private:
  CopiedUString<UTF8> text_;
};

namespace WindowsPlatform {

// True for '\' and '/'.
constexpr bool IsPathSeparator(char byte) noexcept { return byte == '\\' || byte == '/'; }

}  // namespace WindowsPlatform
