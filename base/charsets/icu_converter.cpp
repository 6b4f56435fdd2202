/*
 * Converts text between character sets through ICU, with one opened converter held by each
 * ICUConverter. Open installs the callbacks that decide what happens to unconvertible input and
 * takes the canonical name, from which isUTF8_ follows; the conversions then choose between a
 * plain copy, ICU's direct UTF-8 functions and a detour through UTF-16. ConvertInto runs the ICU
 * call into a local buffer, which is moved to the caller's output only on success. After a failure
 * the same converter is asked for the offending units, so it must not convert anything else in
 * between.
 */
#include "base/charsets/icu_converter.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstddef>
#include <optional>
#include <utility>

#include "base/charsets/charset_names.h"
#include "base/charsets/utf8_validation.h"
#include "base/errors/icu_library.h"
#include "base/strings/const_data.h"

namespace {

// The longest input and the largest buffer that ICU's 32-bit lengths can
// describe.
constexpr std::size_t kMaxICULength = INT32_MAX;

// The most offending units ICU is asked for: a result lists at most 127.
constexpr std::int8_t kMaxInvalidUnits = 127;

// (count + 10) x factor, computed without wrapping and limited to what ICU can
// take; a conversion that needs more fails with ICU's overflow status.
std::size_t OutputCapacity(std::size_t count, std::size_t factor) {
  // Dividing first keeps the product from overflowing. Five units with a factor of 3 give (5 + 10)
  // x 3 = 45. For that factor the limit is 715827882, so a count above 715827872 gets the whole of
  // INT32_MAX.
  std::size_t limit = kMaxICULength / (factor == 0 ? 1 : factor);
  if (count > limit - 10) return kMaxICULength;
  return (count + 10) * factor;
}

// The refusal of an input longer than ICU's lengths can describe.
CharacterSetResult InputTooLong(const char* function) {
  // Callers test the count before casting it to int32_t. A larger count could turn negative there,
  // and ICU reads a length of -1 as "ends at the first NUL".
  return CharacterSetResult(U_INDEX_OUTOFBOUNDS_ERROR, function);
}

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }
const char* Chars(const std::uint8_t* bytes) { return reinterpret_cast<const char*>(bytes); }

// The bytes of a labelled range as UTF-8 text (whatever they hold).
UTextRange<UTF8> TextOf(const EncodedTextRange& in) {
  return in.IsEmpty() ? UTextRange<UTF8>() : UTextRange<UTF8>(Chars(in.begin), Chars(in.end));
}

// Runs one ICU conversion into `buffer` with the given capacity and, when ICU
// reports U_BUFFER_OVERFLOW_ERROR, once more into a buffer of the length it
// reported. `call` is (Unit* target, int32_t capacity, UErrorCode*) -> length.
// On success the buffer holds the output; a length beyond the buffer's
// capacity throws std::out_of_range ("SetEnd out of range").
template <class Encoding, class Call>
UErrorCode ConvertInto(CopiedUString<Encoding>& buffer, std::size_t capacity, Call call) {
  if (capacity > kMaxICULength) capacity = kMaxICULength;
  buffer.Reset(0, capacity);
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = call(buffer.Data(), static_cast<std::int32_t>(capacity), &status);
  // On overflow ICU still returns the full length it needs. Three bytes that Escape writes as
  // "%XFF" each need 12 units where ToUChars offered 3, so the second call gets exactly 12.
  if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
    buffer.Reset(0, static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    // The call converts the whole input again. A buffer filled to the last unit has no room for a
    // terminator, which ICU reports as a warning; U_SUCCESS accepts warnings, and the end is set
    // from the returned length.
    length = call(buffer.Data(), length, &status);
  }
  if (U_SUCCESS(status)) {
    if (length < 0) ThrowUStringOutOfRange("SetEnd out of range");
    buffer.SetEnd(buffer.Data() + length);
  }
  return status;
}

// The from-Unicode callback of the Stop action: every code point the set
// cannot carry ends the conversion with ICU's error. ICU's own stop callback
// lets an unassigned default-ignorable code point (U+200B, U+00AD, U+FEFF)
// pass without output, so a text holding one would check as encodable and
// come out as another text.
extern "C" void StopOnEveryUnmappable(const void* /*context*/, UConverterFromUnicodeArgs* /*args*/,
                                      const UChar* /*units*/, int32_t /*length*/,
                                      UChar32 /*codePoint*/, UConverterCallbackReason /*reason*/,
                                      UErrorCode* /*status*/) {}

}  // namespace

// unique_ptr does not call its deleter for a null pointer, so ICU is asked to close only a
// converter that was opened.
void ICUConverter::Closer::operator()(UConverter* converter) const noexcept {
  ICU().ucnv_close(converter);
}

ICUConverter::ICUConverter(const std::string& name, CharacterAction action, bool stopOnIllegal)
    : action_(action), stopOnIllegal_(stopOnIllegal) {
  // Open picks the callbacks from action_, so the initialiser list must have set it by now.
  Open(name.empty() ? nullptr : name.c_str(), stopOnIllegal);
}

ICUConverter::ICUConverter(const UTextRange<UTF8>& name, CharacterAction action, bool stopOnIllegal)
    : ICUConverter(std::string(name.begin(), name.end()), action, stopOnIllegal) {}

ICUConverter::ICUConverter(const char* name, CharacterAction action, bool stopOnIllegal)
    : action_(action), stopOnIllegal_(stopOnIllegal) {
  Open(name, stopOnIllegal);
}

ICUConverter::~ICUConverter() = default;

void ICUConverter::Open(const char* name, bool stopOnIllegal) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* opened = ICU().ucnv_open(name, &status);
  if (U_FAILURE(status)) {
    if (opened != nullptr) ICU().ucnv_close(opened);
    throw ICUResult(status, "ucnv_open");
  }
  // From here converter_ owns the handle, so a throw further down does not leak it, even out of a
  // constructor. Taking ownership only after the status test means that a name ICU cannot open
  // leaves the converter held before in place. SetSubstitution works on converter_ and so has to
  // come later.
  converter_.reset(opened);
  isUTF8_ = false;
  canonicalName_.clear();
  stopOnIllegal_ = stopOnIllegal;

  switch (action_) {
    case Stop:
    case Escape: {
      // For Stop and Escape the stopOnIllegal flag has no influence on the callbacks; it is merely
      // stored.
      bool stop = action_ == Stop;
      // ICU sets the error before it calls a callback, and the callback must clear it for the
      // conversion to go on. StopOnEveryUnmappable does nothing, so the error stands and the
      // conversion ends.
      UConverterFromUCallback fromU =
          stop ? StopOnEveryUnmappable : ICU().UCNV_FROM_U_CALLBACK_ESCAPE;
      UConverterToUCallback toU =
          stop ? ICU().UCNV_TO_U_CALLBACK_STOP : ICU().UCNV_TO_U_CALLBACK_ESCAPE;
      const void* context = stop ? nullptr : UCNV_ESCAPE_UNICODE;
      ICU().ucnv_setFromUCallBack(opened, fromU, context, nullptr, nullptr, &status);
      if (U_FAILURE(status)) throw ICUResult(status, "ucnv_setFromUCallBack");
      ICU().ucnv_setToUCallBack(opened, toU, context, nullptr, nullptr, &status);
      if (U_FAILURE(status)) throw ICUResult(status, "ucnv_setToUCallBack");
      break;
    }
    case Substitute:
      SetSubstitution(stopOnIllegal);
      break;
    default:
      throw ICUResult(U_ILLEGAL_ARGUMENT_ERROR, "InvalidCharacterAction");
  }

  status = U_ZERO_ERROR;
  // ICU's own name is asked for, not the caller's spelling: a converter opened as "utf8" reports
  // "UTF-8", and isUTF8_ becomes true. A missing name is not an error; canonicalName_ then stays
  // empty and isUTF8_ false.
  const char* icuName = ICU().ucnv_getName(opened, &status);
  if (U_SUCCESS(status) && icuName != nullptr) canonicalName_ = CanonicalCharsetName(icuName);
  isUTF8_ = canonicalName_ == "UTF-8";
}

void ICUConverter::SetSubstitution(bool stopOnIllegal) {
  static const UChar kQuestionMark[] = {u'?'};
  UErrorCode status = U_ZERO_ERROR;
  ICU().ucnv_setSubstString(converter_.get(), kQuestionMark, 1, &status);
  if (U_FAILURE(status)) throw ICUResult(status, "ucnv_setSubstString");
  // With this context ICU's substitute callbacks replace only unassigned characters and let an
  // illegal sequence keep its error. With null they replace both.
  const void* context = stopOnIllegal ? UCNV_SUB_STOP_ON_ILLEGAL : nullptr;
  ICU().ucnv_setFromUCallBack(converter_.get(), ICU().UCNV_FROM_U_CALLBACK_SUBSTITUTE, context,
                              nullptr, nullptr, &status);
  if (U_FAILURE(status)) throw ICUResult(status, "ucnv_setFromUCallBack");
  ICU().ucnv_setToUCallBack(converter_.get(), ICU().UCNV_TO_U_CALLBACK_SUBSTITUTE, context, nullptr,
                            nullptr, &status);
  if (U_FAILURE(status)) throw ICUResult(status, "ucnv_setToUCallBack");
}

CharacterSetResult ICUConverter::FailedToUnicode(std::int32_t status, const char* function) {
  ICUResult failure(status, function);
  char bytes[kMaxInvalidUnits];
  // The count goes in as the room in the array and comes back as the number of bytes stored. If
  // the query itself fails, the conversion's own error is still returned, without bytes.
  std::int8_t count = kMaxInvalidUnits;
  UErrorCode query = U_ZERO_ERROR;
  ICU().ucnv_getInvalidChars(converter_.get(), bytes, &count, &query);
  if (U_FAILURE(query)) return CharacterSetResult(failure);
  return CharacterSetResult(failure, Bytes(bytes), count);
}

CharacterSetResult ICUConverter::FailedFromUnicode(std::int32_t status, const char* function) {
  ICUResult failure(status, function);
  UChar units[kMaxInvalidUnits];
  std::int8_t count = kMaxInvalidUnits;
  UErrorCode query = U_ZERO_ERROR;
  ICU().ucnv_getInvalidUChars(converter_.get(), units, &count, &query);
  if (U_FAILURE(query)) return CharacterSetResult(failure);
  return CharacterSetResult(failure, units, count);
}

CharacterSetResult ICUConverter::ToUChars(const std::uint8_t* begin, const std::uint8_t* end,
                                          CopiedUString<UTF16>& out) {
  std::size_t count = begin != nullptr && begin < end ? static_cast<std::size_t>(end - begin) : 0;
  if (count > kMaxICULength) return InputTooLong("ucnv_toUChars");
  UConverter* converter = converter_.get();
  CopiedUString<UTF16> buffer;
  // One unit per byte is enough for most input; where a byte yields more, as under Escape,
  // ConvertInto's second call makes up for it.
  UErrorCode status =
      ConvertInto(buffer, count, [&](UChar* target, std::int32_t capacity, UErrorCode* error) {
        return ICU().ucnv_toUChars(converter, target, capacity, Chars(begin),
                                   static_cast<std::int32_t>(count), error);
      });
  if (U_FAILURE(status)) return FailedToUnicode(status, "ucnv_toUChars");
  out = std::move(buffer);
  return CharacterSetResult(status, "ucnv_toUChars");
}

CharacterSetResult ICUConverter::FromUChars(const UTextRange<UTF16>& text, CopiedUString<UTF8>& out) {
  std::size_t count = text.Length();
  if (count > kMaxICULength) return InputTooLong("ucnv_fromUChars");
  UConverter* converter = converter_.get();
  // The estimate covers real characters, not escapes. Twenty characters into a single-byte set get
  // (20 + 10) x 1 = 30 bytes, but if each is written like "{U+00E9}" they need 160, and the
  // conversion runs twice.
  std::size_t capacity =
      OutputCapacity(count, static_cast<std::size_t>(ICU().ucnv_getMaxCharSize(converter)));
  CopiedUString<UTF8> buffer;
  UErrorCode status =
      ConvertInto(buffer, capacity, [&](char* target, std::int32_t size, UErrorCode* error) {
        return ICU().ucnv_fromUChars(converter, target, size, text.begin(),
                                     static_cast<std::int32_t>(count), error);
      });
  if (U_FAILURE(status)) return FailedFromUnicode(status, "ucnv_fromUChars");
  out = std::move(buffer);
  return CharacterSetResult(status, "ucnv_fromUChars");
}

CharacterSetResult ICUConverter::ToUTF8Algorithmic(const EncodedTextRange& in, CopiedUString<UTF8>& out) {
  std::size_t count = in.Length();
  if (count > kMaxICULength) return InputTooLong("ucnv_toAlgorithmic");
  UConverter* converter = converter_.get();
  CopiedUString<UTF8> buffer;
  UErrorCode status = ConvertInto(
      buffer, OutputCapacity(count, 3), [&](char* target, std::int32_t size, UErrorCode* error) {
        return ICU().ucnv_toAlgorithmic(UCNV_UTF8, converter, target, size, Chars(in.begin),
                                        static_cast<std::int32_t>(count), error);
      });
  if (U_FAILURE(status)) return FailedToUnicode(status, "ucnv_toAlgorithmic");
  out = std::move(buffer);
  return CharacterSetResult(status, "ucnv_toAlgorithmic");
}

CharacterSetResult ICUConverter::ToUTF8ThroughUChars(const EncodedTextRange& in, CopiedUString<UTF8>& out) {
  CopiedUString<UTF16> units;
  // The action applies in both steps: this converter's callbacks handle bytes that cannot be read,
  // those of the UTF-8 converter handle units that cannot be written.
  CharacterSetResult result = ToUChars(in.begin, in.end, units);
  if (!result.Succeeded()) return result;
  // The optional lets the converter be opened inside the try block and used after it. Opening
  // throws an ICUResult, which is turned into a returned failure here, as callers expect of a
  // conversion.
  std::optional<ICUConverter> utf8;
  try {
    utf8.emplace("UTF-8", action_, true);
  } catch (const ICUResult& failure) {
    return CharacterSetResult(failure);
  }
  return utf8->FromUChars(units, out);
}

CharacterSetResult ICUConverter::ToUTF8(const EncodedTextRange& in, CopiedUString<UTF8>& out) {
  if (in.IsEmpty() || isUTF8_) {
    out.Assign(TextOf(in));
    return CharacterSetResult();
  }
  if (action_ == Substitute) return ToUTF8Algorithmic(in, out);
  return ToUTF8ThroughUChars(in, out);
}

CharacterSetResult ICUConverter::FromUTF8(const UTextRange<UTF8>& text, CopiedUString<UTF8>& out) {
  if (text.IsEmpty() || isUTF8_) {
    out.Assign(text);
    return CharacterSetResult();
  }
  // ucnv_fromAlgorithmic reads UTF-8 with ICU's default callbacks, which
  // would quietly substitute ill-formed input; with stop-on-illegal such
  // input takes the way through UTF-16, where it ends the conversion.
  if (action_ == Substitute && !(stopOnIllegal_ && !ValidateUTF8(text).Succeeded())) {
    // Substitute comes here when the text is well-formed, or when ill-formed input need not stop
    // the conversion.
    std::size_t count = text.Length();
    if (count > kMaxICULength) return InputTooLong("ucnv_fromAlgorithmic");
    UConverter* converter = converter_.get();
    std::size_t capacity =
        OutputCapacity(count, static_cast<std::size_t>(ICU().ucnv_getMaxCharSize(converter)));
    CopiedUString<UTF8> buffer;
    UErrorCode status =
        ConvertInto(buffer, capacity, [&](char* target, std::int32_t size, UErrorCode* error) {
          return ICU().ucnv_fromAlgorithmic(converter, UCNV_UTF8, target, size, text.begin(),
                                            static_cast<std::int32_t>(count), error);
        });
    if (U_FAILURE(status)) return FailedFromUnicode(status, "ucnv_fromAlgorithmic");
    out = std::move(buffer);
    return CharacterSetResult(status, "ucnv_fromAlgorithmic");
  }

  // Stop and Escape come this way, and so does Substitute with stop-on-illegal and ill-formed
  // text. In that last case the bytes 0x41 0xFF fail in ToUChars at 0xFF, and the result lists
  // that byte as the temporary UTF-8 converter reports it.
  std::optional<ICUConverter> utf8;
  try {
    utf8.emplace("UTF-8", action_, true);
  } catch (const ICUResult& failure) {
    return CharacterSetResult(failure);
  }
  CopiedUString<UTF16> units;
  CharacterSetResult result = utf8->ToUChars(Bytes(text.begin()), Bytes(text.end()), units);
  if (!result.Succeeded()) return result;
  return FromUChars(units, out);
}

CharacterSetResult ICUConverter::FromUTF8Labelled(const UTextRange<UTF8>& text, EncodedData& out) {
  CopiedUString<UTF8> bytes;
  CharacterSetResult result = FromUTF8(text, bytes);
  if (result.Succeeded()) {
    // The new value is complete before it is assigned, so a canonical name too long for the label
    // throws while `out` is still unchanged.
    out = EncodedData(ConstData<48>(UTextRange<UTF8>(std::string_view(canonicalName_))), Bytes(bytes.begin()),
                      Bytes(bytes.end()));
  }
  return result;
}

CharacterSetResult ICUConverter::Convert(const EncodedTextRange& in, ICUConverter& target, EncodedData& out) {
  // The output is made apart and assigned only on success: a failed
  // conversion leaves out as it was, and the input may be out's own bytes.
  CharacterSetResult result;
  // Equal names mean a plain copy, with no check of the bytes. The label stays the input's own,
  // which may be an alias; CheckTextEncodable therefore looks at the label and validates the bytes
  // itself after a UTF-8 copy.
  if (canonicalName_ == target.canonicalName_) {
    out = EncodedData(in.charset, in.begin, in.end);
    return result;
  }

  CopiedUString<UTF8> bytes;
  if (isUTF8_) {
    static const ConstData<48> kUTF8(UTextRange<UTF8>("UTF-8"));
    // The comparison ignores case but knows no alias of UTF-8: "utf-8" passes, while "utf8" is
    // accepted only if every byte is below 0x80. The bytes of "é", 0xC3 0xA9, under the label
    // "utf8" would throw at the first one.
    if (!SameCharsetName(in.charset, kUTF8)) {
      for (const std::uint8_t* p = in.begin; p < in.end; ++p) {
        if (*p >= 0x80) throw NamedNotIANAUTF8Encoding();
      }
    }
    // Here the target's action and stop-on-illegal flag decide, not this converter's, because
    // FromUTF8 runs on the target.
    result = target.FromUTF8(TextOf(in), bytes);
  } else if (target.isUTF8_) {
    // Empty input skips ICU: `result` is still the initial success and `bytes` is empty, so `out`
    // receives just the target's label.
    if (!in.IsEmpty()) {
      result = action_ == Substitute ? ToUTF8Algorithmic(in, bytes) : ToUTF8ThroughUChars(in, bytes);
    }
  } else {
    // With UTF-8 on neither side, UTF-16 is the common form. This converter's action governs
    // reading and the target's governs writing, and a failure in the first step keeps the second
    // from running.
    CopiedUString<UTF16> units;
    result = ToUChars(in.begin, in.end, units);
    if (result.Succeeded()) result = target.FromUChars(units, bytes);
  }
  if (result.Succeeded()) {
    out = EncodedData(ConstData<48>(UTextRange<UTF8>(std::string_view(target.canonicalName_))),
                      Bytes(bytes.begin()), Bytes(bytes.end()));
  }
  return result;
}
