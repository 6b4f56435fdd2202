// The process's command line, taken apart into one of two commands: a login
// (server, user, password, token, masthead) or a REST request (method,
// escaped resource path, parameters, body, output file). Parsing sets the
// process-wide quiet flag and prompts for missing login values unless quiet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cli/parameter_list.h"
#include "base/strings/copied_ustring.h"
#include "url/http_method.h"

class CommandLine {
 public:
  enum Kind : std::int32_t { kNone = 0, kLogin = 1, kRequest = 2 };

  // Captures the process's arguments (ReadProcessArguments) as their bytes;
  // argc and argv are not used. Throws ExceptionPL "Failed to parse command
  // line arguments" when they cannot be had.
  CommandLine(int argc, char** argv);
  // The given arguments, the program path first, as bytes. Parse takes each
  // one in by what it is: a path (the program's, the input file, --outFile,
  // and a login's --masthead) as UTF-8 (UserPath), anything else as text in
  // the console's character set (UserText); bytes that are neither are
  // refused with a CLIError naming the argument.
  explicit CommandLine(std::vector<CopiedUString<UTF8>> arguments);

  // Fills the results, or throws CLIInvalidUsage or CLIError, or lets an
  // exception of reading a file or the console pass; after any exception the
  // command is kind kNone again.
  void Parse();

  // The arguments as their bytes, the flags removed once parsed.
  const std::vector<CopiedUString<UTF8>>& Arguments() const noexcept { return arguments_; }
  bool IsParsed() const noexcept { return parsed_; }
  bool WindowsAuthentication() const noexcept { return windowsAuthentication_; }
  Kind CommandKind() const noexcept { return kind_; }
  HTTPMethod Method() const noexcept { return method_; }
  const CopiedUString<UTF8>& ProgramPath() const noexcept { return programPath_; }
  const CopiedUString<UTF8>& Body() const noexcept { return body_; }
  const CopiedUString<UTF8>& ResourcePath() const noexcept { return resourcePath_; }
  const ParameterList& Parameters() const noexcept { return parameters_; }
  const CopiedUString<UTF8>& Server() const noexcept { return server_; }
  const CopiedUString<UTF8>& User() const noexcept { return user_; }
  const CopiedUString<UTF8>& Password() const noexcept { return password_; }
  const CopiedUString<UTF8>& Token() const noexcept { return token_; }
  const CopiedUString<UTF8>& Masthead() const noexcept { return masthead_; }
  const CopiedUString<UTF8>& OutFile() const noexcept { return outFile_; }

  // The argument at the cursor, which moves past it; CLIInvalidUsage when
  // none is left.
  const CopiedUString<UTF8>& NextArgument(std::size_t& cursor) const;
  // Removes every "-q" (setting quiet mode) and "--windowsauthentication",
  // in any letter case, wherever they stand.
  void ExtractFlags();
  // Reads "--key value" and "--key=value" parameters up to the end.
  void ParseParameters(std::size_t& cursor);

 private:
  static std::vector<CopiedUString<UTF8>> ReadProcessArguments();
  void ParseLogin(std::size_t& cursor);
  void ParseBody(std::size_t& cursor);
  // Escapes the resource; true when a custom site's name was encoded in the
  // deployment character set.
  bool ParseResource(std::size_t& cursor);

  CopiedUString<UTF8> programPath_;
  std::vector<CopiedUString<UTF8>> arguments_;
  bool parsed_ = false;
  bool windowsAuthentication_ = false;
  Kind kind_ = kNone;
  HTTPMethod method_ = HTTPMethod::GET;
  CopiedUString<UTF8> body_;
  CopiedUString<UTF8> resourcePath_;
  ParameterList parameters_;
  CopiedUString<UTF8> server_;
  CopiedUString<UTF8> user_;
  CopiedUString<UTF8> password_;
  CopiedUString<UTF8> token_;
  CopiedUString<UTF8> masthead_;
  CopiedUString<UTF8> outFile_;
};
