// The FIPS module's configuration file "fipsmodule.cnf": where it is looked
// for, and how the 0/1 values of its [fips_sect] section are normalised for
// a FIPS mode (crypto_setup.h).
//
// Paths are UTF-8 text with '/' separators, handed to OpenSSL and the file
// functions as they are.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "base/files/file_location.h"
#include "base/strings/debuggable_exception.h"

// The FIPS configuration file cannot be found, opened or written; the text
// says which and names the file.
class VOQ_FIPS_fipsconfig_exception : public DebuggableException {
 public:
  explicit VOQ_FIPS_fipsconfig_exception(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }
  UTextRange<UTF8> Message() const override { return UTextRange<UTF8>(text_.c_str()); }
  OXL_EXCEPTION_TYPE_NAME("VOQ_FIPS_fipsconfig_exception")

 private:
  std::string text_;
};

// The keys of [fips_sect] that a mode sets to 1 (every other 0/1 key is set
// to 0): for mode 2 "activate", "install-version", "conditional-errors",
// "security-checks", "pbkdf2-lower-bound-check", "drbg-no-trunc-md" and
// "tls1-prf-ems-check"; for mode 3 none are listed, as every key is on; for
// any other mode the first five.
std::set<std::string> RequiredFipsKeys(int mode);

// The directory text of a program directory: empty for null; the
// location's text when it is a directory, else its parent's. Throws
// InvalidFileAttrs when the location's attributes cannot be read.
std::string FIPSDirectoryText(const FileLocation* programDirectory);

// The modules directory: the value of the environment variable VOQ_LIBPATH
// (the name is case-sensitive; an empty value counts as absent), else the
// directory text, else the program directory; followed by
// "/FIPSModules/x86/" (no separator is added before it).
std::string FIPSModulesDirectory(const std::string& directoryText);

// The program directory's text followed by "/fipsmodule.cnf": the file used
// when none is found in the modules directory.
std::string FallbackFipsConfigurationPath();

// The text with the 0/1 values of [fips_sect] normalised: in the section
// (from a line that is exactly "[fips_sect]" to the next "[...]" line),
// every "=" followed by blanks and a lone 0 or 1 becomes "= 1" when allKeysOn
// or the line's key (the text before the first "=", without blanks around
// it) is a required key, else "= 0"; "module-mac" lines and everything else
// pass unchanged. Lines end at LF, one CR before it is dropped, and every
// output line ends with LF. Nothing is added.
std::string RewriteFipsSection(const std::string& text, bool allKeysOn,
                               const std::set<std::string>& requiredKeys);

// Reads the configuration file at the path (or the fallback when the path
// cannot be opened), normalises it for the mode and, unless noWrite, writes
// it back when that changes it: through the replacing writer, so a failure
// leaves the old file whole. Returns whether it changed. Throws
// VOQ_FIPS_fipsconfig_exception when neither file can be opened ("FIPS
// config file not found at expected location: ...") or the new contents
// cannot be written ("Failed to write FIPS config file: " and the path).
bool CheckFipsConfiguration(const std::string& path, int mode, bool noWrite);

// The same check for a caller that only asks: false when neither file can
// be opened (nothing is thrown for that); true otherwise, with `changed`
// set as CheckFipsConfiguration returns it. A failed write still throws.
bool CheckFipsConfigurationIfPresent(const std::string& path, int mode, bool noWrite,
                                     bool& changed);
