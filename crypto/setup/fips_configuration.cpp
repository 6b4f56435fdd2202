#include "crypto/setup/fips_configuration.h"

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "base/errors/utf_conversions.h"
#include "win32/environment.h"
#include "win32/replacing_file_writer.h"
#include "base/files/program_directory.h"
#include "base/files/program_place.h"

namespace {

std::string ProgramDirectoryText() {
  return UTF8ToAnsiStdString(WindowsPlatform::ProgramDirectory().TextRange());
}

// The whole file, as the run time's text mode reads it on the original
// platform: a CR that ends a line is dropped. False when it cannot be opened,
// or when it lies beside the program in a place others could have put it
// (then it is not opened; one that is there ends the run).
// C stdio rather than a file stream: a stream would build the C++ locale,
// which costs every start of the program while the file is mostly absent.
bool ReadConfigurationFile(const std::string& path, std::string& text) {
  if (!WindowsPlatform::MayUseFileBesideProgram(path)) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::string raw;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) != 0;) raw.append(buffer, n);
  std::fclose(file);
  text.clear();
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && (i + 1 == raw.size() || raw[i + 1] == '\n')) continue;
    text += raw[i];
  }
  return true;
}

void WriteConfigurationFile(const std::string& path, const std::string& text) {
  win32::ReplacingFileWriter writer;
  if (!writer.OpenAtSystemPath(path)) {
    throw VOQ_FIPS_fipsconfig_exception("Failed to open FIPS config file for writing: " + path);
  }
  if (!writer.Write(text.data(), text.size()) || !writer.Commit()) {
    throw VOQ_FIPS_fipsconfig_exception("Failed to write FIPS config file: " + path);
  }
}

}  // namespace

std::string FIPSDirectoryText(const FileLocation* programDirectory) {
  if (programDirectory == nullptr) return std::string();
  if (programDirectory->IsDirectory()) return UTF8ToAnsiStdString(programDirectory->TextRange());
  FileLocation parent;
  programDirectory->ParentInto(parent);
  return UTF8ToAnsiStdString(parent.TextRange());
}

std::set<std::string> RequiredFipsKeys(int mode) {
  if (mode == 3) return {};
  std::set<std::string> keys{"activate", "install-version", "conditional-errors",
                             "security-checks", "pbkdf2-lower-bound-check"};
  if (mode == 2) keys.insert({"drbg-no-trunc-md", "tls1-prf-ems-check"});
  return keys;
}

std::string FIPSModulesDirectory(const std::string& directoryText) {
  std::string base = directoryText;
  if (std::string libPath; win32::ReadEnvironmentVariable("VOQ_LIBPATH", libPath) && !libPath.empty()) {
    base = std::move(libPath);
  }
  if (base.empty()) base = ProgramDirectoryText();
  return base + "/FIPSModules/x86/";
}

std::string FallbackFipsConfigurationPath() { return ProgramDirectoryText() + "/fipsmodule.cnf"; }

std::string RewriteFipsSection(const std::string& text, bool allKeysOn,
                               const std::set<std::string>& requiredKeys) {
  static const std::regex sectionHeader(R"(^\[.+\])");
  static const std::regex moduleMac(R"(^module-mac\s*=\s*.*)");
  static const std::regex valuePart(R"(\s*=\s*.*)");
  static const std::regex switchValue(R"(=\s*[01]\b)");
  static const std::regex leadingBlanks(R"(^\s+)");

  std::istringstream in(text);
  std::string out;
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "[fips_sect]") {
      inSection = true;
    } else if (inSection) {
      if (std::regex_match(line, sectionHeader)) {
        inSection = false;
      } else if (!std::regex_match(line, moduleMac)) {
        // The key may stand after blanks; they are no part of its name.
        std::string key = std::regex_replace(line, valuePart, "",
                                             std::regex_constants::format_first_only);
        key = std::regex_replace(key, leadingBlanks, "");
        const bool on = allKeysOn || requiredKeys.count(key) != 0;
        line = std::regex_replace(line, switchValue, on ? "= 1" : "= 0");
      }
    }
    out += line;
    out += '\n';
  }
  return out;
}

namespace {

// Reads the file at the path, else the fallback; `file` names the one read,
// or the fallback when neither can be opened (then false).
bool ReadFipsConfiguration(const std::string& path, std::string& file, std::string& content) {
  file = path;
  if (ReadConfigurationFile(file, content)) return true;
  file = FallbackFipsConfigurationPath();
  return ReadConfigurationFile(file, content);
}

// Normalises the text read from the file for the mode and, unless noWrite,
// writes it back when that changes it. Returns whether it changed.
bool NormaliseFipsConfiguration(const std::string& file, const std::string& content, int mode,
                                bool noWrite) {
  const std::string normalised = RewriteFipsSection(content, mode == 3, RequiredFipsKeys(mode));
  if (normalised == content) return false;
  if (!noWrite) WriteConfigurationFile(file, normalised);
  return true;
}

}  // namespace

bool CheckFipsConfiguration(const std::string& path, int mode, bool noWrite) {
  std::string file;
  std::string content;
  if (!ReadFipsConfiguration(path, file, content)) {
    throw VOQ_FIPS_fipsconfig_exception(
        "FIPS config file not found at expected location: " + path +
        "\nUnsuccessfully attempted to find FIPS config file in installation support "
        "directory: " +
        file + "\nFIPS mode cannot be set without a valid fipsmodule.cnf file.");
  }
  return NormaliseFipsConfiguration(file, content, mode, noWrite);
}

bool CheckFipsConfigurationIfPresent(const std::string& path, int mode, bool noWrite,
                                     bool& changed) {
  std::string file;
  std::string content;
  if (!ReadFipsConfiguration(path, file, content)) return false;
  changed = NormaliseFipsConfiguration(file, content, mode, noWrite);
  return true;
}
