// Text files: the byte-order mark that names a text's character set, and
// reading a whole file as UTF-8 text.
#pragma once

#include <cstdint>

#include "base/charsets/encoded_data.h"
#include "base/files/file_location.h"
#include "base/strings/const_data.h"
#include "base/strings/copied_ustring.h"

// The byte-order mark that begins [begin, end), tested in this order, the
// first match winning: EF BB BF "UTF-8", FF FE 00 00 "UTF-32LE",
// 00 00 FE FF "UTF-32BE", FF FE "UTF-16LE", FE FF "UTF-16BE" (so FF FE 00 00
// is UTF-32LE, not UTF-16LE and a NUL character). Found: the mark's name and
// the bytes after it. None (a mark longer than the data does not match): a
// copy of the default name (empty when null) and the whole range.
EncodedTextRange DetectByteOrderMark(const std::uint8_t* begin, const std::uint8_t* end,
                                     const ConstData<48>* defaultName);

// The whole file as UTF-8 text, read to its end whatever size the system
// reports for it (the pseudo-files of /proc and /sys report none). The
// character set is named by the file's byte-order mark, else by the default
// name (null or empty: ICU's default converter). Text labelled UTF-8 is
// returned byte for byte, unvalidated; text in another set is converted with
// unassigned characters substituted and an illegal sequence refused. An
// empty file gives the empty text. Throws the file errors of opening and
// reading (missing file, no permission, anything but a disk file, such as a
// pipe), ICUResult when the label cannot be opened, and the
// CharacterSetResult of a failed conversion. The file is closed before
// this returns or throws.
CopiedUString<UTF8> ReadTextFile(const FileLocation& file, const ConstData<48>* defaultName);
