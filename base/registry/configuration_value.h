// Configuration values: named tunables (application, module, variable) with a
// built-in default, looked up once in the registry when they are made. The
// default stays whenever the registry has nothing usable; only a text that
// is not valid UTF-16, or names that are not valid UTF-8, throw
// (WindowsCharacterSetResult).
#pragma once

#include <cstdint>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"

// Where a value is looked up:
// 0  HKEY_CURRENT_USER  "Software\Quillon\<app>[\<module>]", value <variable>,
//    a number as REG_DWORD, a text as REG_SZ;
// 1  the same under HKEY_LOCAL_MACHINE;
// 2  HKEY_LOCAL_MACHINE
//    "Software\Quillon\TessaryClient\Settings\Client\_<app>_<module>_<variable>",
//    value "value", a REG_SZ holding the text or a decimal numeral;
// 3  as 2 with one more "_" before the application;
// any other mode reads nothing.
using ConfigurationSource = int;

// A 32-bit tunable number. Read value after construction.
class ConfigurationNumber {
 public:
  // Stores the names and the default, then reads the registry.
  ConfigurationNumber(ConfigurationSource mode, const UTextRange<UTF8>& application,
                      const UTextRange<UTF8>& module, const UTextRange<UTF8>& variable,
                      std::uint32_t defaultValue);
  virtual ~ConfigurationNumber();

  ConfigurationSource mode;
  CopiedUString<UTF8> application;
  CopiedUString<UTF8> moduleName;
  CopiedUString<UTF8> variable;
  std::uint32_t value;
};

// A tunable text. Read value after construction.
class ConfigurationString {
 public:
  ConfigurationString(ConfigurationSource mode, const UTextRange<UTF8>& application,
                      const UTextRange<UTF8>& module, const UTextRange<UTF8>& variable,
                      const UTextRange<UTF8>& defaultValue);
  virtual ~ConfigurationString();

  ConfigurationSource mode;
  CopiedUString<UTF8> application;
  CopiedUString<UTF8> moduleName;
  CopiedUString<UTF8> variable;
  CopiedUString<UTF8> value;
};

// Fills the key path and value name of the mode (see ConfigurationSource)
// and returns true for modes 0 to 3; false with both unchanged for any other.
// In modes 2 and 3 the module always takes part, so an empty one leaves two
// underscores in a row.
bool GetConfigurationRegistryLocation(ConfigurationSource mode, const UTextRange<UTF8>& application,
                                      const UTextRange<UTF8>& module,
                                      const UTextRange<UTF8>& variable,
                                      CopiedUString<UTF8>& keyPath, CopiedUString<UTF8>& valueName);

// Replaces value with the registry's number: in modes 0 and 1 a REG_DWORD of
// 4 bytes, whatever it holds; in modes 2 and 3 a text of decimal digits only
// (no sign, no blanks) up to 4294967295. Anything else keeps value.
void ReadConfigurationNumber(ConfigurationSource mode, const UTextRange<UTF8>& application,
                             const UTextRange<UTF8>& module, const UTextRange<UTF8>& variable,
                             std::uint32_t& value);

// Replaces value with the registry's REG_SZ text, even an empty one.
void ReadConfigurationString(ConfigurationSource mode, const UTextRange<UTF8>& application,
                             const UTextRange<UTF8>& module, const UTextRange<UTF8>& variable,
                             CopiedUString<UTF8>& value);
