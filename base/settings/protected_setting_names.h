// ProtectedSettingNames: the names of the settings that hold secrets, whose
// values the setting store protects before it writes them.
#pragma once

#include <map>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

class ProtectedSettingNames {
 public:
  // Stored setting name to its second name, in byte-wise name order.
  using Map = std::map<CopiedUString<UTF8>, CopiedUString<UTF8>>;

  // The process-wide map of the 14 protected names, built on the first call.
  static const Map& Instance();

  // True when the name is one of the protected names; exact and
  // case-sensitive.
  static bool Contains(const UTextRange<UTF8>& name);
};
