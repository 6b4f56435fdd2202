/*
 * Turns a registry hive into the text of its file and back. FormatRegistryHive walks the keys in
 * the hive's order and appends to one string, with AppendData choosing the quoted, dword or hex
 * form from a value's type and bytes. ParseRegistryHive empties the target hive and runs
 * HiveParser over the text: a section line selects a key, and the value lines after it are stored
 * there until the next section or the first bad line. The two directions must stay in step, since
 * the escapes, digit counts and line breaks written here are the ones the parser has to accept.
 */
#include "win32/registry_hive_format.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "win32/error_codes.h"
#include "win32/registry_name.h"
#include "win32/registry_value_types.h"
#include "win32/utf_codec.h"

namespace win32 {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
// Bytes per line of hex data; longer data continues on further lines.
constexpr std::size_t kHexBytesPerLine = 24;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendUnitEscape(std::string& out, char16_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

// Appends the UTF-8 form of the code point.
void AppendCodePoint(std::string& out, std::uint32_t point) {
  // The lead byte holds the highest bits and each further byte six more. U+00E9 takes the second
  // branch: 0xC0 | 3 is C3, and 0x80 | 0x29 is A9.
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// True when the unit is written as the one ASCII byte of the same value.
bool StandsForItself(char16_t unit, bool quoted) {
  return unit < 0x80 && (!quoted || (unit >= 0x20 && unit != u'\\' && unit != u'"'));
}

// The units as UTF-8 with the escapes of quoted text (quoted) or plain
// (key names, which hold no control characters or unpaired surrogates).
void AppendText(std::string& out, std::u16string_view units, bool quoted) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    // A run of units that stand for themselves, the most of every hive, is
    // copied in one step.
    std::size_t end = i;
    while (end < units.size() && StandsForItself(units[end], quoted)) ++end;
    if (end != i) {
      const std::size_t at = out.size();
      out.resize(at + (end - i));
      for (char* to = out.data() + at; i < end; ++i) *to++ = static_cast<char>(units[i]);
      // The run may have reached the end, and units[i] below would then lie past it.
      if (i == units.size()) break;
    }
    const char16_t unit = units[i];
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as the bytes F0
      // 9F 98 80.
      AppendCodePoint(out, 0x10000 + ((std::uint32_t{unit} - 0xD800) << 10) +
                               (std::uint32_t{units[i + 1]} - 0xDC00));
      ++i;
    } else if (quoted && (unit < 0x20 || IsHighSurrogate(unit) || IsLowSurrogate(unit))) {
      // An unpaired surrogate has no UTF-8 form, and a raw line feed would end the value's line,
      // so both are written as escapes.
      AppendUnitEscape(out, unit);
    } else if (quoted && (unit == u'\\' || unit == u'"')) {
      out += '\\';
      out += static_cast<char>(unit);
    } else {
      // In plain mode an unpaired surrogate would land here too and give bytes that are not UTF-8;
      // SplitRegistryKeyPath refuses such key names.
      AppendCodePoint(out, unit);
    }
  }
}

void AppendQuoted(std::string& out, std::u16string_view units) {
  out += '"';
  AppendText(out, units, true);
  out += '"';
}

// Drops leading zeros down to minimumDigits: 0x2a is written as 2a with a minimum of 1 and as
// 0000002a with 8.
void AppendHex(std::string& out, std::uint32_t value, int minimumDigits) {
  int digits = 8;
  while (digits > minimumDigits && ((value >> ((digits - 1) * 4)) & 0xF) == 0) --digits;
  for (int i = digits - 1; i >= 0; --i) out += kHexDigits[(value >> (i * 4)) & 0xF];
}

// True when the data is whole UTF-16 units of which the last is NUL: text
// that the quoted form gives back exactly.
bool IsQuotableText(const RegistryHiveValue& value) {
  const std::vector<BYTE>& data = value.data;
  return value.type == REG_SZ && data.size() >= 2 && data.size() % 2 == 0 &&
         data[data.size() - 1] == 0 && data[data.size() - 2] == 0;
}

// units: room for a text value's units, kept from one value to the next.
void AppendData(std::string& out, const RegistryHiveValue& value, std::u16string& units) {
  const std::vector<BYTE>& data = value.data;
  if (IsQuotableText(value)) {
    // Leaves out the closing NUL, which ParseValue puts back. Data of just two zero bytes gives no
    // units and is written as an empty pair of quotes.
    units.resize(data.size() / 2 - 1);
    for (std::size_t i = 0; i < units.size(); ++i) {
      units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    AppendQuoted(out, units);
    return;
  }
  if (value.type == REG_DWORD && data.size() == 4) {
    out += "dword:";
    // The bytes are put together lowest first whatever the machine's own byte order: 2a 00 00 00
    // is written as 0000002a.
    AppendHex(out,
              static_cast<std::uint32_t>(data[0]) | (std::uint32_t{data[1]} << 8) |
                  (std::uint32_t{data[2]} << 16) | (std::uint32_t{data[3]} << 24),
              8);
    return;
  }
  out += "hex(";
  AppendHex(out, value.type, 1);
  out += "):";
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i != 0) {
      out += ',';
      // The comma stays in front of the backslash, so joining the lines gives an unbroken list
      // again. With 25 bytes the break comes before index 24 and the second line holds one byte;
      // its indent is trimmed on reading.
      if (i % kHexBytesPerLine == 0) out += "\\\n  ";
    }
    out += kHexDigits[data[i] >> 4];
    out += kHexDigits[data[i] & 0xF];
  }
}

// --- Reading ------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is dropped at the end only, which is what lets lines end in CR LF. The result
// is a view into the same text.
std::string_view Trim(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to maxDigits hex digits, all of text.
std::optional<std::uint32_t> ParseHexNumber(std::string_view text, std::size_t maxDigits) {
  // The callers pass 8 digits at most, so the shifts below cannot push bits out of the 32.
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<std::uint32_t>(digit);
  }
  return value;
}

bool AppendUtf8(std::u16string& out, std::string_view bytes) {
  std::u16string units;
  // Decodes into a string of its own, so out is unchanged when the bytes are refused.
  if (!Utf8ToUtf16(bytes.data(), bytes.size(), units)) return false;
  out += units;
  return true;
}

// Reads quoted text at the start of rest (which begins with '"'); on success
// rest is left after the closing quote.
bool ParseQuoted(std::string_view& rest, std::u16string& out) {
  std::size_t i = 1;
  std::size_t runStart = i;
  while (true) {
    if (i >= rest.size()) return false;
    const char c = rest[i];
    // Searching byte by byte is enough: in UTF-8 a character beyond ASCII consists of bytes from
    // 0x80 up, so no part of it can look like a quote or a backslash. The run is decoded whole
    // once its end is found.
    if (c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (!AppendUtf8(out, rest.substr(runStart, i - runStart))) return false;
    if (c == '"') {
      rest.remove_prefix(i + 1);
      return true;
    }
    if (i + 1 >= rest.size()) return false;
    const char escaped = rest[i + 1];
    if (escaped == '\\' || escaped == '"') {
      out += static_cast<char16_t>(escaped);
      i += 2;
    } else if (escaped == 'u') {
      if (rest.size() < i + 6) return false;
      const std::optional<std::uint32_t> unit = ParseHexNumber(rest.substr(i + 2, 4), 4);
      if (!unit) return false;
      // The unit is stored without a surrogate check, so an unpaired one comes back as it was
      // written, and two escapes in a row can form a pair.
      out += static_cast<char16_t>(*unit);
      i += 6;
    } else {
      return false;
    }
    runStart = i;
  }
}

// Comma-separated bytes of two hex digits each; the empty list is no bytes.
bool ParseHexBytes(std::string_view text, std::vector<BYTE>& out) {
  text = Trim(text);
  if (text.empty()) return true;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = Trim(text.substr(0, comma));
    // An empty item fails here, and with it a doubled comma or one at the end of the list.
    if (item.size() != 2) return false;
    const std::optional<std::uint32_t> byte = ParseHexNumber(item, 2);
    if (!byte) return false;
    out.push_back(static_cast<BYTE>(*byte));
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Reads the text in one pass, with the current key as the state carried from line to line. It
// keeps views of the text and the root name and a reference to the hive, so these must outlive it,
// and an object serves one Parse call, as the position is not set back.
class HiveParser {
 public:
  HiveParser(std::string_view text, std::string_view rootName, RegistryHive& hive)
      : text_(text), rootName_(rootName), hive_(hive) {}

  // False with the number of the line that does not parse (the first of a
  // value continued over several) in badLine.
  bool Parse(std::size_t& badLine) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
    while (NextLine()) {
      const std::string_view line = Trim(line_);
      if (line.empty() || line.front() == ';') continue;
      const std::size_t first = lineNumber_;
      const bool parsed = line.front() == '[' ? ParseSection(line) : ParseValue(line);
      if (!parsed) {
        badLine = first;
        return false;
      }
    }
    return true;
  }

 private:
  bool NextLine() {
    if (position_ > text_.size()) return false;
    const std::size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) {
      line_ = text_.substr(position_);
      // One past the size marks the end, so a last line without a line feed is still returned
      // once. Text that ends in a line feed gives one more, empty line.
      position_ = text_.size() + 1;
    } else {
      line_ = text_.substr(position_, end - position_);
      position_ = end + 1;
    }
    ++lineNumber_;
    return true;
  }

  bool ParseSection(std::string_view line) {
    // Only the last bracket closes the section, so a key name may itself contain one.
    if (line.size() < 2 || line.back() != ']') return false;
    std::string_view path = line.substr(1, line.size() - 2);
    if (path.size() < rootName_.size()) return false;
    for (std::size_t i = 0; i < rootName_.size(); ++i) {
      const char c = path[i];
      const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
      // The file may spell the root in either case, but rootName itself has to be in upper case to
      // match.
      if (upper != rootName_[i]) return false;
    }
    path.remove_prefix(rootName_.size());
    // Without this check HKEY_LOCAL_MACHINEX would pass as the root. The root alone is a section
    // too, with no names below it.
    if (!path.empty() && path.front() != '\\') return false;
    if (!path.empty()) path.remove_prefix(1);
    std::u16string wide;
    std::vector<std::u16string> names;
    if (!AppendUtf8(wide, path) || SplitRegistryKeyPath(wide, names) != ERROR_SUCCESS) {
      return false;
    }
    RegistryKeyPath folded;
    for (const std::u16string& name : names) folded.push_back(FoldRegistryName(name));
    bool created = false;
    key_ = &hive_.Create(folded, names, created);
    return true;
  }

  bool ParseValue(std::string_view line) {
    if (key_ == nullptr) return false;
    std::u16string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (line.front() == '"') {
      // The length is counted in UTF-16 units after the escapes are resolved. An empty quoted name
      // means the default value, just as @ does.
      if (!ParseQuoted(line, name) || name.size() > kMaxRegistryValueNameLength) return false;
    } else {
      return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() != '=') return false;
    line = Trim(line.substr(1));

    DWORD type = REG_SZ;
    std::vector<BYTE> data;
    if (!line.empty() && line.front() == '"') {
      std::u16string text;
      // Only blanks may follow the closing quote, so a comment after the text fails the line.
      if (!ParseQuoted(line, text) || !Trim(line).empty()) return false;
      text += u'\0';
      // Low byte first, the order AppendData reads: the text A is stored as 41 00 00 00.
      for (const char16_t unit : text) {
        data.push_back(static_cast<BYTE>(unit & 0xFF));
        data.push_back(static_cast<BYTE>(unit >> 8));
      }
    } else if (line.substr(0, 6) == "dword:") {
      const std::optional<std::uint32_t> number = ParseHexNumber(line.substr(6), 8);
      if (!number) return false;
      type = REG_DWORD;
      for (int shift = 0; shift < 32; shift += 8)
        data.push_back(static_cast<BYTE>(*number >> shift));
    } else if (!ParseHexData(line, type, data)) {
      return false;
    }
    SetRegistryHiveValue(*key_, name, type, std::move(data));
    return true;
  }

  // hex:bytes or hex(T):bytes, continued on further lines after a '\'.
  bool ParseHexData(std::string_view line, DWORD& type, std::vector<BYTE>& data) {
    if (line.substr(0, 4) == "hex:") {
      type = REG_BINARY;
      line.remove_prefix(4);
    } else if (line.substr(0, 4) == "hex(") {
      const std::size_t close = line.find("):");
      if (close == std::string_view::npos) return false;
      const std::optional<std::uint32_t> number = ParseHexNumber(line.substr(4, close - 4), 8);
      if (!number) return false;
      type = *number;
      line.remove_prefix(close + 2);
    } else {
      return false;
    }
    std::string bytes(line);
    while (!bytes.empty() && bytes.back() == '\\') {
      bytes.pop_back();
      // Text that stops after a backslash is refused. A comment line is not skipped here: it joins
      // the list as data and makes it fail.
      if (!NextLine()) return false;
      bytes += Trim(line_);
    }
    return ParseHexBytes(bytes, data);
  }

  std::string_view text_;
  std::string_view rootName_;
  RegistryHive& hive_;
  // Offset in text_ where the next line starts.
  std::size_t position_ = 0;
  std::string_view line_;
  std::size_t lineNumber_ = 0;
  // Null until the first section, which is how ParseValue refuses a value without a key. Each
  // section replaces it.
  RegistryHiveKey* key_ = nullptr;
};

// About the size of the hive's text when its names and texts are ASCII, so
// that the text is seldom moved while it grows.
std::size_t ExpectedTextSize(const RegistryHive& hive, std::string_view rootName) {
  std::size_t size = 128;
  for (const auto& [path, key] : hive.Keys()) {
    size += rootName.size() + 4;
    for (const std::u16string& name : key.names) size += name.size() + 1;
    for (const auto& [folded, value] : key.values) {
      size += value.name.size() + 4 +
              (IsQuotableText(value) ? value.data.size() / 2 + 2 : value.data.size() * 3 + 16);
    }
  }
  return size;
}

}  // namespace

std::string FormatRegistryHive(const RegistryHive& hive, std::string_view rootName) {
  std::string out;
  out.reserve(ExpectedTextSize(hive, rootName));
  out += "; Registry hive ";
  out += rootName;
  out += " (UTF-8). Comments are not kept when the hive is written.\n";
  std::u16string units;
  // The keys come in the order of a walk, each after its parent, so a key's
  // section name is its parent's and its own name: sections[d] holds the
  // section name of the last key of depth d.
  std::vector<std::string> sections(1, std::string(rootName));
  for (const auto& [path, key] : hive.Keys()) {
    const std::size_t depth = key.names.size();
    if (depth != 0) {
      // Resized before the reference below is taken, since growing the vector may move its
      // strings.
      if (sections.size() <= depth) sections.resize(depth + 1);
      std::string& section = sections[depth];
      // Deeper entries may be left from an earlier branch, but a parent is rewritten before its
      // children use it: after A, A\B and C, the key C\D builds on the new sections[1].
      section = sections[depth - 1];
      section += '\\';
      AppendText(section, key.names.back(), false);
    }
    out += "\n[";
    out += sections[depth];
    out += "]\n";
    for (const auto& [folded, value] : key.values) {
      if (value.name.empty()) {
        out += '@';
      } else {
        AppendQuoted(out, value.name);
      }
      out += '=';
      AppendData(out, value, units);
      out += '\n';
    }
  }
  return out;
}

bool ParseRegistryHive(std::string_view text, std::string_view rootName, RegistryHive& out,
                       std::size_t* badLine) {
  // On failure out keeps what was read before the bad line, so its content counts only when the
  // result is true.
  out = RegistryHive();
  std::size_t line = 0;
  const bool parsed = HiveParser(text, rootName, out).Parse(line);
  if (!parsed && badLine != nullptr) *badLine = line;
  return parsed;
}

}  // namespace win32
