// Iterators over the settings of one subsection of the setting store: every
// subkey of the subsection's key in enumeration order, or one named setting.
#pragma once

#include <cstdint>

#include "base/settings/windows_setting.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "base/time/time_point.h"
#include "win32/registry.h"

namespace WindowsPlatform {

class WSIInterface {
 public:
  // Steps to the next setting; never throws.
  virtual WSIInterface& Next() = 0;
  virtual bool AtEnd() = 0;
  virtual UTextRange<UTF8> Name() = 0;
  virtual UTextRange<UTF8> Value() = 0;
  virtual TimePoint EffectiveDate() = 0;
  virtual bool Exists() = 0;
  virtual bool IsDeleted() = 0;
  virtual bool DeleteEffectiveDate() = 0;
  // Deletes the current setting's key; the next step then presents the
  // subkey that followed it.
  virtual bool DeleteSetting() = 0;
  // A new, independent iterator in the same position; the caller releases it.
  virtual WSIInterface* Clone() = 0;
  // Destroys the iterator.
  virtual void Release() = 0;
  virtual win32::HKEY Root() = 0;
  virtual UTextRange<UTF8> Path() = 0;
  virtual bool IsSingle() = 0;
  // The subkey index the next step enumerates.
  virtual std::uint32_t Index() = 0;
  virtual RegImpSetting& Setting() = 0;

 protected:
  virtual ~WSIInterface() = default;
};

class WSIInternal : public WSIInterface {
 public:
  // Every setting of the subsection, standing on the first one or at end.
  WSIInternal(win32::HKEY root, const UTextRange<UTF8>& storePath,
              const UTextRange<UTF8>& subsection);
  // The one named setting; at end when it does not exist.
  WSIInternal(win32::HKEY root, const UTextRange<UTF8>& storePath,
              const UTextRange<UTF8>& subsection, const UTextRange<UTF8>& name);

  WSIInterface& Next() override;
  bool AtEnd() override { return atEnd_ != 0; }
  UTextRange<UTF8> Name() override { return current_.Name(); }
  UTextRange<UTF8> Value() override { return current_.Value(); }
  TimePoint EffectiveDate() override { return current_.EffectiveDate(); }
  bool Exists() override { return current_.Exists(); }
  bool IsDeleted() override { return current_.IsDeleted(); }
  bool DeleteEffectiveDate() override { return current_.DeleteEffectiveDate(); }
  bool DeleteSetting() override;
  WSIInterface* Clone() override;
  void Release() override { delete this; }
  win32::HKEY Root() override { return root_; }
  UTextRange<UTF8> Path() override { return path_; }
  bool IsSingle() override { return single_ != 0; }
  std::uint32_t Index() override { return index_; }
  RegImpSetting& Setting() override { return current_; }

 private:
  WSIInternal(win32::HKEY root, const UTextRange<UTF8>& path, std::uint8_t single,
              std::uint8_t atEnd, std::uint32_t index, const RegImpSetting& current);
  ~WSIInternal() override = default;

  win32::HKEY root_;
  CopiedUString<UTF8> path_;
  std::uint8_t single_;
  std::uint8_t atEnd_;
  std::uint32_t index_;
  WindowsSetting current_;
};

}  // namespace WindowsPlatform
