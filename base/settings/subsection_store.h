#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// Typed access to the settings of one subsection. Every getter sets found.
class SubsectionStore {
 public:
  virtual ~SubsectionStore() = default;

  // found also sets *status (when given) to 0.
  virtual CopiedUString<UTF8> GetString(const UTextRange<UTF8>& name, bool& found,
                                        int* status = nullptr) = 0;
  virtual bool SetString(const UTextRange<UTF8>& name, const UTextRange<UTF8>& value) = 0;
  virtual bool SetStringWithoutDate(const UTextRange<UTF8>& name,
                                    const UTextRange<UTF8>& value) = 0;
  virtual std::uint32_t GetUInt32(const UTextRange<UTF8>& name, bool& found) = 0;
  virtual bool SetUInt32(const UTextRange<UTF8>& name, std::uint32_t value) = 0;
  virtual std::uint64_t GetUInt64(const UTextRange<UTF8>& name, bool& found) = 0;
  virtual bool SetUInt64(const UTextRange<UTF8>& name, std::uint64_t value) = 0;
  // With flag kAcceptUnsigned, a text beyond the signed range is read as the
  // 64 bits of an unsigned numeral (the form SetInt64 writes negatives in).
  virtual std::int64_t GetInt64(const UTextRange<UTF8>& name, bool& found,
                                std::uint32_t flags) = 0;
  virtual bool SetInt64(const UTextRange<UTF8>& name, std::int64_t value) = 0;
  virtual bool GetBool(const UTextRange<UTF8>& name, bool& found) = 0;
  virtual bool SetBool(const UTextRange<UTF8>& name, bool value) = 0;
  virtual FileLocation GetFileLocation(const UTextRange<UTF8>& name, bool& found) = 0;
  virtual bool SetFileLocation(const UTextRange<UTF8>& name, const FileLocation& value) = 0;
  virtual bool Flush() = 0;
  virtual bool FlushSetting(const UTextRange<UTF8>& name) = 0;
  virtual bool ClearEffectiveDates() = 0;

  static constexpr std::uint32_t kAcceptUnsigned = 2;
};
