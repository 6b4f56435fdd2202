/*
 * Turns a mode and three names into a registry key path and value name, then reads a number or a
 * text from there. GetConfigurationRegistryLocation alone maps modes to paths, and both read
 * functions go through it; in modes 2 and 3 a number is first read as text and then parsed. The
 * constructors put the default into value before they read, so a lookup without a usable result
 * leaves it in place. Each object reads once, in its constructor.
 */
#include "base/registry/configuration_value.h"

#include "base/format/format_arguments.h"
#include "base/format/format_string.h"
#include "base/numerals/numeral_parsing.h"
#include "base/registry/registry_value_access.h"
#include "win32/registry.h"

namespace {

constexpr char kProductKey[] = "Software\\Quillon\\";
constexpr char kClientSettingsKey[] = "Software\\Quillon\\TessaryClient\\Settings\\Client\\_";

bool ReadsSettingStore(ConfigurationSource mode) { return mode == 2 || mode == 3; }

}  // namespace

ConfigurationNumber::ConfigurationNumber(ConfigurationSource mode,
                                         const UTextRange<UTF8>& application,
                                         const UTextRange<UTF8>& module,
                                         const UTextRange<UTF8>& variable,
                                         std::uint32_t defaultValue)
    : mode(mode),
      application(application),
      moduleName(module),
      variable(variable),
      value(defaultValue) {
  // The qualified names pick the stored members over the parameters that hide them; moduleName
  // needs no qualifier because its parameter is called module.
  ReadConfigurationNumber(this->mode, this->application, moduleName, this->variable, value);
}

ConfigurationNumber::~ConfigurationNumber() = default;

ConfigurationString::ConfigurationString(ConfigurationSource mode,
                                         const UTextRange<UTF8>& application,
                                         const UTextRange<UTF8>& module,
                                         const UTextRange<UTF8>& variable,
                                         const UTextRange<UTF8>& defaultValue)
    : mode(mode),
      application(application),
      moduleName(module),
      variable(variable),
      value(defaultValue) {
  ReadConfigurationString(this->mode, this->application, moduleName, this->variable, value);
}

ConfigurationString::~ConfigurationString() = default;

bool GetConfigurationRegistryLocation(ConfigurationSource mode, const UTextRange<UTF8>& application,
                                      const UTextRange<UTF8>& module,
                                      const UTextRange<UTF8>& variable,
                                      CopiedUString<UTF8>& keyPath,
                                      CopiedUString<UTF8>& valueName) {
  if (mode == 0 || mode == 1) {
    CopiedUString<UTF8> path = UTextRange<UTF8>(kProductKey) + application;
    if (!module.IsEmpty()) {
      path += UTextRange<UTF8>("\\");
      path += module;
    }
    // Both strings are complete before either output is assigned, so an exception while building
    // them leaves the outputs unchanged.
    CopiedUString<UTF8> name(variable);
    keyPath = std::move(path);
    valueName = std::move(name);
    return true;
  }
  if (ReadsSettingStore(mode)) {
    CopiedUString<UTF8> path(kClientSettingsKey);
    // For the names a, m and v the last key component is _a_m_v in mode 2 and __a_m_v in mode 3.
    if (mode == 3) path += '_';
    path +=
        FormatArguments<3>(
            FormatArguments<2>(
                FormatArguments<1>(FixedFormatString("{app}_{mod}_{var}"), application), module),
            variable)
            .Expand();
    keyPath = std::move(path);
    valueName.Assign(UTextRange<UTF8>("value"));
    return true;
  }
  return false;
}

void ReadConfigurationNumber(ConfigurationSource mode, const UTextRange<UTF8>& application,
                             const UTextRange<UTF8>& module, const UTextRange<UTF8>& variable,
                             std::uint32_t& value) {
  if (mode == 0 || mode == 1) {
    CopiedUString<UTF8> keyPath;
    CopiedUString<UTF8> valueName;
    // The result can be ignored, because modes 0 and 1 always yield a location.
    GetConfigurationRegistryLocation(mode, application, module, variable, keyPath, valueName);
    Windows::GetRegistryDword(mode == 0 ? win32::HKEY_CURRENT_USER : win32::HKEY_LOCAL_MACHINE,
                              keyPath, valueName, value);
  } else if (ReadsSettingStore(mode)) {
    CopiedUString<UTF8> text;
    // The text starts empty instead of holding the default, so a failed lookup is caught by the
    // IsEmpty test below.
    ReadConfigurationString(mode, application, module, variable, text);
    std::uint32_t number = 0;
    // Parsing into a separate number keeps value intact on failure: with a default of 5, the text
    // "12" gives 12, while "12x" leaves 5.
    if (!text.IsEmpty() && ParseUnsignedNumeral(text, number) == 0) value = number;
  }
}

void ReadConfigurationString(ConfigurationSource mode, const UTextRange<UTF8>& application,
                             const UTextRange<UTF8>& module, const UTextRange<UTF8>& variable,
                             CopiedUString<UTF8>& value) {
  CopiedUString<UTF8> keyPath;
  CopiedUString<UTF8> valueName;
  if (!GetConfigurationRegistryLocation(mode, application, module, variable, keyPath, valueName)) {
    return;
  }
  // Mode 0 alone reads the current user's hive; modes 1, 2 and 3 all read the local machine's.
  Windows::GetRegistryString(mode == 0 ? win32::HKEY_CURRENT_USER : win32::HKEY_LOCAL_MACHINE,
                             keyPath, valueName, value);
}
