// The text of a hive file: UTF-8, one section per key, like a registry
// export an administrator can read and edit:
//
//   ; a comment line
//   [HKEY_LOCAL_MACHINE\Software\Quillon]
//   @="the default value"
//   "Name"="text"
//   "Count"=dword:0000002a
//   "Data"=hex(3):01,02,ff
//
// A section names a key by its path below the root, the root's name first;
// the keys on its path exist too. A value line is a name ("@" for the
// default value, else a quoted name) and its data:
// - "text": REG_SZ whose data is the text's UTF-16 units and one NUL unit;
// - dword:XXXXXXXX (1 to 8 hex digits): REG_DWORD of 4 bytes;
// - hex(T):bytes, T the type in hex ("hex:" alone is REG_BINARY): any type
//   with any bytes, as two hex digits each separated by commas; a line that
//   ends in '\' continues on the next one.
// In quoted text '\\' is a backslash, '\"' a quote and '\uXXXX' one UTF-16
// unit (written for control characters and unpaired surrogates); every other
// character stands for itself. Blank lines and lines that begin with ';' are
// skipped; leading and trailing blanks of a line are ignored; a UTF-8 byte
// order mark at the start is skipped; lines may end in CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "win32/registry_hive.h"

namespace win32 {

// The file's text for the hive of the named root ("HKEY_LOCAL_MACHINE"):
// a comment, then every key in order, each with its values in order. Text
// values are written as quoted text when their data is whole UTF-16 units
// ending in one NUL unit, DWORD values of 4 bytes as dword:, all others as
// hex(T):, so that every value reads back with its type and bytes.
std::string FormatRegistryHive(const RegistryHive& hive, std::string_view rootName);

// Reads a file's text into out (a fresh hive). False when the text does not
// parse: a line that is none of the forms above, a section of another root,
// a value before the first section, text that is not UTF-8, a bad escape, a
// name beyond its limit; badLine, when given, then gets the number of the
// first line that does not parse (1 for the first line; for a value
// continued over several lines, its first). A section or value given twice
// is merged, the last data winning and the first spelling of the name kept.
bool ParseRegistryHive(std::string_view text, std::string_view rootName, RegistryHive& out,
                       std::size_t* badLine = nullptr);

}  // namespace win32
