/*
 * Converts between typed values and the texts that the store keeps for one subsection. The getters
 * go through Read, which treats a missing or deleted setting as not found, and the numeric ones
 * then parse the text. The typed setters format their value and end in SetString, which dates the
 * write with the current time. Each numeric getter must accept what its setter writes, so the two
 * have to be changed together.
 */
#include "base/settings/voq_subsection_settings.h"

#include "base/numerals/numeral_parsing.h"
#include "base/numerals/numerals.h"
#include "base/settings/setting_store.h"
#include "base/settings/windows_setting_iterator.h"
#include "base/time/clocks.h"

// Leaves text untouched when it answers false.
template <class Store>
bool VOQSubsectionSettings<Store>::Read(const UTextRange<UTF8>& name, CopiedUString<UTF8>& text) {
  WindowsPlatform::WindowsSettingIterator it;
  store_.FindSettingCopy(it, subsection_.Text(), name);
  // The order matters: the handle is empty when the subsection or name is empty, and must be
  // tested before it is used. A deleted setting still has a key and is not at end, so it needs its
  // own test.
  if (it.Get() == nullptr || it->AtEnd() || it->IsDeleted()) return false;
  // Copied because the range points into the setting held by the iterator, which is gone when this
  // method returns.
  text = CopiedUString<UTF8>(it->Value());
  return true;
}

template <class Store>
CopiedUString<UTF8> VOQSubsectionSettings<Store>::GetString(const UTextRange<UTF8>& name,
                                                            bool& found, int* status) {
  CopiedUString<UTF8> text;
  found = Read(name, text);
  if (!found) return CopiedUString<UTF8>();
  // Written only on success; a caller that reads status after a miss sees its own earlier value.
  if (status != nullptr) *status = 0;
  return text;
}

template <class Store>
std::uint32_t VOQSubsectionSettings<Store>::GetUInt32(const UTextRange<UTF8>& name, bool& found) {
  CopiedUString<UTF8> text;
  std::uint32_t value = 0;
  // Text that is not a valid 32-bit numeral is reported as not found, just like a missing setting.
  found = Read(name, text) && ParseUnsignedNumeral(text.Text(), value) == 0;
  return found ? value : 0;
}

template <class Store>
std::uint64_t VOQSubsectionSettings<Store>::GetUInt64(const UTextRange<UTF8>& name, bool& found) {
  CopiedUString<UTF8> text;
  std::uint64_t value = 0;
  found = Read(name, text) && ParseUnsignedNumeral64(text.Text(), value) == 0;
  return found ? value : 0;
}

template <class Store>
std::int64_t VOQSubsectionSettings<Store>::GetInt64(const UTextRange<UTF8>& name, bool& found,
                                                    std::uint32_t flags) {
  CopiedUString<UTF8> text;
  found = Read(name, text);
  if (!found) return 0;
  std::int64_t value = 0;
  // The signed reading comes first, so the flag matters only for text it refuses. SetInt64 stores
  // -5 as "18446744073709551611", which is beyond the signed range; with kAcceptUnsigned its 64
  // bits are read and cast back to -5, and without it the setting counts as not found.
  if (ParseNumeral64(text.Text(), value) == 0) return value;
  std::uint64_t bits = 0;
  if ((flags & kAcceptUnsigned) != 0 && ParseUnsignedNumeral64(text.Text(), bits) == 0) {
    return static_cast<std::int64_t>(bits);
  }
  found = false;
  return 0;
}

template <class Store>
bool VOQSubsectionSettings<Store>::GetBool(const UTextRange<UTF8>& name, bool& found) {
  const std::uint32_t value = GetUInt32(name, found);
  // Only 0 and 1 are booleans: a stored "2" gives false with found false, while "0" gives false
  // with found true.
  if (found && value > 1) found = false;
  return found && value == 1;
}

template <class Store>
FileLocation VOQSubsectionSettings<Store>::GetFileLocation(const UTextRange<UTF8>& name,
                                                           bool& found) {
  CopiedUString<UTF8> text;
  found = Read(name, text);
  if (!found) return FileLocation();
  // found tells only that a text was stored; nothing here checks that it names a usable location.
  return FileLocation(std::move(text));
}

template <class Store>
bool VOQSubsectionSettings<Store>::SetString(const UTextRange<UTF8>& name,
                                             const UTextRange<UTF8>& value) {
  // No superseded flag is requested, so the caller learns only whether the store answered true.
  return store_.SetValue(subsection_.Text(), name, value, CurrentTime(), nullptr);
}

template <class Store>
bool VOQSubsectionSettings<Store>::SetStringWithoutDate(const UTextRange<UTF8>& name,
                                                        const UTextRange<UTF8>& value) {
  return store_.SetValueOnly(subsection_.Text(), name, value);
}

template <class Store>
bool VOQSubsectionSettings<Store>::SetUInt32(const UTextRange<UTF8>& name, std::uint32_t value) {
  return SetString(name, UnsignedDecimalNumeral(value, 1).Text());
}

template <class Store>
bool VOQSubsectionSettings<Store>::SetUInt64(const UTextRange<UTF8>& name, std::uint64_t value) {
  return SetString(name, UnsignedDecimalNumeral64(value, 1).Text());
}

template <class Store>
bool VOQSubsectionSettings<Store>::SetInt64(const UTextRange<UTF8>& name, std::int64_t value) {
  // The 64 bits as an unsigned numeral: a negative number is stored as 2^64 + value.
  return SetUInt64(name, static_cast<std::uint64_t>(value));
}

template <class Store>
bool VOQSubsectionSettings<Store>::SetBool(const UTextRange<UTF8>& name, bool value) {
  // Stored as the numeral 1 or 0, the two values GetBool accepts.
  return SetUInt32(name, value ? 1 : 0);
}

template <class Store>
bool VOQSubsectionSettings<Store>::SetFileLocation(const UTextRange<UTF8>& name,
                                                   const FileLocation& value) {
  return SetString(name, value.TextRange());
}

template <class Store>
bool VOQSubsectionSettings<Store>::Flush() {
  return store_.FlushSubsection(subsection_.Text());
}

template <class Store>
bool VOQSubsectionSettings<Store>::FlushSetting(const UTextRange<UTF8>& name) {
  return store_.FlushSetting(subsection_.Text(), name);
}

template <class Store>
bool VOQSubsectionSettings<Store>::ClearEffectiveDates() {
  return store_.ClearEffectiveDates(subsection_.Text());
}

// The method bodies are in this source file, so a store of another type needs its own
// instantiation here to link.
template class VOQSubsectionSettings<SettingStore<WindowsPlatform::WindowsSettingIterator>>;
