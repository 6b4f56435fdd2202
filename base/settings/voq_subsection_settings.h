#pragma once

#include "base/settings/subsection_store.h"
#include "base/strings/copied_ustring.h"

// The typed view of one subsection of a store. It does not own the store;
// every operation forwards to it with this subsection. Store is a
// SettingStore; the members are instantiated for
// SettingStore<WindowsPlatform::WindowsSettingIterator>.
template <class Store>
class VOQSubsectionSettings : public SubsectionStore {
 public:
  VOQSubsectionSettings(Store& store, const UTextRange<UTF8>& subsection)
      : store_(store), subsection_(subsection) {}

  CopiedUString<UTF8> GetString(const UTextRange<UTF8>& name, bool& found,
                                int* status = nullptr) override;
  bool SetString(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) override;
  bool SetStringWithoutDate(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) override;
  std::uint32_t GetUInt32(const UTextRange<UTF8>& name, bool& found) override;
  bool SetUInt32(const UTextRange<UTF8>& name, std::uint32_t value) override;
  std::uint64_t GetUInt64(const UTextRange<UTF8>& name, bool& found) override;
  bool SetUInt64(const UTextRange<UTF8>& name, std::uint64_t value) override;
  std::int64_t GetInt64(const UTextRange<UTF8>& name, bool& found, std::uint32_t flags) override;
  bool SetInt64(const UTextRange<UTF8>& name, std::int64_t value) override;
  bool GetBool(const UTextRange<UTF8>& name, bool& found) override;
  bool SetBool(const UTextRange<UTF8>& name, bool value) override;
  FileLocation GetFileLocation(const UTextRange<UTF8>& name, bool& found) override;
  bool SetFileLocation(const UTextRange<UTF8>& name, const FileLocation& value) override;
  bool Flush() override;
  bool FlushSetting(const UTextRange<UTF8>& name) override;
  bool ClearEffectiveDates() override;

 private:
  // The setting's text when it exists and is not deleted.
  bool Read(const UTextRange<UTF8>& name, CopiedUString<UTF8>& text);

  Store& store_;
  CopiedUString<UTF8> subsection_;
};
