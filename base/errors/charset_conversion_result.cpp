/*
 * Turns failed character-set conversions into readable text. The constructors render the offending
 * bytes or units once into units_, and Description later joins that text with the ICU error. The
 * Windows class keeps its own code beside an ICU code of zero, so it replaces the success test,
 * code, error name and description.
 */
#include "base/errors/charset_conversion_result.h"

#include <unicode/utypes.h>

#include "base/errors/local_memory.h"
#include "base/numerals/numerals.h"
#include "base/strings/ascii.h"
#include "base/strings/const_data.h"
#include "win32/format_message.h"

namespace {

// English (United States), the language of the Windows error names.
constexpr win32::DWORD kLanguageEnglishUS = 1033;

// The last `digits` upper-case hexadecimal digits of unit, after "\x".
void AppendUnit(std::string& text, std::uint32_t unit, std::uint32_t digits) {
  // For unit 0xE9 and digits 2 the tail of 000000E9 gives "\xE9". The numeral must have at least
  // that many characters, or the start would lie before its text.
  ConstData<8> hex = HexadecimalNumeral(unit, 8);
  std::string upper = Ascii::UpperCaseString(hex.Text());
  ConstData<8> raised(UTextRange<UTF8>(upper.data(), upper.data() + upper.size()));
  text += "\\x";
  text.append(raised.CString() + (raised.Length() - digits), digits);
}

}  // namespace

// --- CharacterSetResult ----------------------------------------------------------

CharacterSetResult::CharacterSetResult(std::int32_t code, const char* function)
    : ICUResult(code, function) {}

CharacterSetResult::CharacterSetResult(const ICUResult& result) : ICUResult(result) {}

CharacterSetResult::CharacterSetResult(const ICUResult& result, const std::uint8_t* bytes,
                                       std::int8_t count)
    : ICUResult(result) {
  for (std::int8_t i = 0; i < count; ++i) AppendUnit(units_, bytes[i], 2);
}

CharacterSetResult::CharacterSetResult(const ICUResult& result, const char16_t* units,
                                       std::int8_t count)
    : ICUResult(result) {
  // A surrogate pair counts as two units: U+1F600 is listed as "\xD83D\xDE00".
  for (std::int8_t i = 0; i < count; ++i) AppendUnit(units_, units[i], 4);
}

CharacterSetResult::CharacterSetResult(const CharacterSetResult& other) = default;
CharacterSetResult& CharacterSetResult::operator=(const CharacterSetResult& other) = default;
CharacterSetResult::~CharacterSetResult() = default;

std::string CharacterSetResult::Description() const {
  std::string text = "CharacterSetResult:";
  if (!charset_.empty()) {
    text += " ";
    text += charset_;
    text += ":";
  }
  text += " ";
  // The qualified call is not virtual; a plain Description() would call this method again without
  // end.
  text += ICUResult::Description();
  if (!units_.empty()) {
    text += " [\"";
    text += units_;
    text += "\"]";
  }
  return text;
}

// --- WindowsCharacterSetResult ---------------------------------------------------

WindowsCharacterSetResult::WindowsCharacterSetResult(win32::DWORD windowsError,
                                                     const char* function)
    : CharacterSetResult(U_ZERO_ERROR, function), windowsError_(windowsError) {}

WindowsCharacterSetResult::WindowsCharacterSetResult(const WindowsCharacterSetResult& other) =
    default;
WindowsCharacterSetResult& WindowsCharacterSetResult::operator=(
    const WindowsCharacterSetResult& other) = default;
WindowsCharacterSetResult::~WindowsCharacterSetResult() = default;

// The base part is built with U_ZERO_ERROR whatever the Windows error, so success has to be read
// from windowsError_.
bool WindowsCharacterSetResult::Succeeded() const noexcept { return windowsError_ == 0; }

std::int64_t WindowsCharacterSetResult::Code() const noexcept { return windowsError_; }

std::string WindowsCharacterSetResult::ErrorName() const {
  char* block = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that the
  // system fills, hence the cast; ignoring inserts matters because no arguments are passed for
  // placeholders such as %1.
  win32::DWORD length = win32::FormatMessageA(
      win32::FORMAT_MESSAGE_FROM_SYSTEM | win32::FORMAT_MESSAGE_IGNORE_INSERTS |
          win32::FORMAT_MESSAGE_ALLOCATE_BUFFER,
      nullptr, windowsError_, kLanguageEnglishUS, reinterpret_cast<char*>(&block), 0, nullptr);
  LocalMemory owner(block);
  if (length == 0 || block == nullptr) return std::string();
  std::string text(block, length);
  // Cut at the last CR LF: the pair and everything after it go.
  if (text.size() >= 2) {
    // For "Access is denied.\r\n" pair is 17 and the sentence stays; earlier line breaks of a
    // longer message stay too.
    std::size_t pair = text.rfind("\r\n");
    if (pair != std::string::npos) text.erase(pair);
  }
  return text;
}

std::string WindowsCharacterSetResult::Description() const {
  // Ten characters hold the largest DWORD, 4294967295.
  ConstData<10> error = UnsignedDecimalNumeral(windowsError_, 1);
  std::string text = "WindowsCharacterSetResult:";
  if (!Charset().empty()) {
    text += " ";
    text += Charset();
    text += ":";
  }
  text += " Error ";
  text.append(error.CString(), error.Length());
  text += " (";
  text += ErrorName();
  text += ")";
  if (!Function().empty()) {
    text += " in ";
    text += Function();
  }
  return text;
}
