#include "base/errors/icu_library.h"

#include <memory>
#include <string>
#include <utility>

#include "base/numerals/numerals.h"
#include "base/strings/const_data.h"
#include "win32/dynamic_library.h"

namespace {

#define OXL_STRINGIZE_EXPANDED(name) #name
// The name as the library exports it, with ICU's version suffix.
#define OXL_ICU_SYMBOL(name) OXL_STRINGIZE_EXPANDED(name)

std::unique_ptr<ICULibrary> Load() {
  const std::string file = "libicuuc.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM);
  const win32::HMODULE module = win32::LoadLibraryA(file.c_str());
  if (module == nullptr) return nullptr;
  auto library = std::make_unique<ICULibrary>();
#define OXL_ICU_RESOLVE(name)                                                       \
  library->name = reinterpret_cast<decltype(&::name)>(                               \
      win32::GetProcAddress(module, OXL_ICU_SYMBOL(name)));                          \
  if (library->name == nullptr) return nullptr;
  OXL_ICU_FUNCTIONS(OXL_ICU_RESOLVE)
#undef OXL_ICU_RESOLVE
  UErrorCode code = U_ZERO_ERROR;
  library->u_init(&code);
  if (U_FAILURE(code)) library->u_cleanup();
  return library;
}

}  // namespace

const ICULibrary& ICU() {
  static const std::unique_ptr<ICULibrary> library = Load();
  if (!library) throw ICUResult(U_MISSING_RESOURCE_ERROR, "LoadLibrary");
  return *library;
}

// --- ICUResult -----------------------------------------------------------------

ICUResult::ICUResult(std::int32_t code, std::string function)
    : code_(code), function_(std::move(function)) {}

ICUResult::ICUResult(std::int32_t code, const char* function)
    : ICUResult(code, std::string(function != nullptr ? function : "")) {}

// The copy builds its own text when asked: a text built for another object
// (perhaps of another class) must not be handed out for this one.
ICUResult::ICUResult(const ICUResult& other)
    : DebuggableException(other), code_(other.code_), function_(other.function_) {}

ICUResult& ICUResult::operator=(const ICUResult& other) {
  if (this == &other) return *this;
  DebuggableException::operator=(other);
  code_ = other.code_;
  function_ = other.function_;
  text_.clear();
  textBuilt_ = false;
  return *this;
}

ICUResult::~ICUResult() = default;

const char* ICUResult::what() const noexcept {
  if (!textBuilt_) {
    try {
      text_ = Description();
      textBuilt_ = true;
    } catch (...) {
      return DebuggableException::what();
    }
  }
  return text_.c_str();
}

UTextRange<UTF8> ICUResult::Message() const { return UTextRange<UTF8>(what()); }

bool ICUResult::Succeeded() const noexcept { return Code() <= 0; }

std::int64_t ICUResult::Code() const noexcept { return code_; }

std::string ICUResult::ErrorName() const {
  // A code outside ICU's enumeration is not a UErrorCode at all; ICU is asked
  // about one past its last code instead, which it does not list either, so
  // it answers as for any unlisted code.
  constexpr std::int64_t kPastLast = static_cast<std::int64_t>(U_PLUGIN_DIDNT_SET_LEVEL) + 1;
  std::int64_t code = Code();
  if (code < U_ERROR_WARNING_START || code > kPastLast) code = kPastLast;
  return ICU().u_errorName(static_cast<UErrorCode>(code));
}

std::string ICUResult::Description() const {
  ConstData<21> code = DecimalNumeral64(Code(), 1);
  std::string text = "UErrorCode=";
  text.append(code.CString(), code.Length());
  text += " [";
  text += ErrorName();
  text += "]";
  if (!function_.empty()) {
    text += " in ";
    text += function_;
  }
  return text;
}
