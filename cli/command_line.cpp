/*
 * Turns the raw arguments into a login or a request by walking them once with a cursor. Flags are
 * taken out first, so that the remaining arguments can be read by position; then the command word
 * picks the path. A login starts from the environment's values, lays the parameters over them and
 * prompts for what is still missing. A request takes an optional body, the resource and then the
 * parameters, in that order. Any exception on the way resets the kind, so a half-read command is
 * not taken for a complete one.
 */
#include "cli/command_line.h"

#include <utility>

#include "cli/cli_configuration.h"
#include "cli/cli_error.h"
#include "cli/console_output.h"
#include "cli/console_prompt.h"
#include "cli/hidden_prompt.h"
#include "cli/login_commands.h"
#include "cli/quiet_mode.h"
#include "cli/resource_path.h"
#include "cli/user_text.h"
#include "base/strings/ascii.h"
#include "base/strings/control_character_escape.h"
#include "base/charsets/deployment_charset.h"
#include "base/errors/exception_pl.h"
#include "base/files/text_file.h"
#include "win32/process_arguments.h"
#include "base/files/file_location.h"

namespace {

bool Is(const UTextRange<UTF8>& text, const char* word) {
  return Ascii::EqualIgnoringCase(text, UTextRange<UTF8>(word));
}

// Echoes a login value given on the command line or in the environment.
void EchoValue(const char* label, const UTextRange<UTF8>& value) {
  CopiedUString<UTF8> line{UTextRange<UTF8>(label)};
  line.Append(UTextRange<UTF8>(": "));
  line.Append(value);
  WriteOutputLine(line);
}

}  // namespace

CommandLine::CommandLine(int /*argc*/, char** /*argv*/) : arguments_(ReadProcessArguments()) {}

CommandLine::CommandLine(std::vector<CopiedUString<UTF8>> arguments)
    : arguments_(std::move(arguments)) {}

std::vector<CopiedUString<UTF8>> CommandLine::ReadProcessArguments() {
  std::vector<std::string> raw;
  // The arguments come from the process itself, not from main's argv, and nothing can be parsed
  // without them, so a failure ends construction.
  if (!win32::GetProcessArguments(raw)) throw ExceptionPL("Failed to parse command line arguments");
  // Kept as their bytes: each is taken in as text (in the console's
  // character set) or as a path (UTF-8) when the parser knows which it is.
  std::vector<CopiedUString<UTF8>> arguments;
  arguments.reserve(raw.size());
  for (const std::string& argument : raw) {
    arguments.emplace_back(UTextRange<UTF8>(std::string_view(argument)));
  }
  return arguments;
}

const CopiedUString<UTF8>& CommandLine::NextArgument(std::size_t& cursor) const {
  if (cursor >= arguments_.size()) throw CLIInvalidUsage();
  // The cursor moves only on success. The reference points into arguments_, so it holds until that
  // vector is changed, which ExtractFlags does before any argument is read.
  return arguments_[cursor++];
}

// Must run before arguments are read by position: "oxl -q get x" becomes "oxl get x". A whole
// argument "-q" is removed even after a key, so a value of that text has to be written as
// "--key=-q".
void CommandLine::ExtractFlags() {
  std::vector<CopiedUString<UTF8>> kept;
  for (CopiedUString<UTF8>& argument : arguments_) {
    if (Is(argument, "-q")) {
      SetQuietMode(true);
    } else if (Is(argument, "--windowsauthentication")) {
      windowsAuthentication_ = true;
    } else {
      kept.push_back(std::move(argument));
    }
  }
  arguments_ = std::move(kept);
}

void CommandLine::ParseParameters(std::size_t& cursor) {
  while (cursor < arguments_.size()) {
    const CopiedUString<UTF8>& argument = arguments_[cursor++];
    if (argument.Length() < 2 || !argument.StartsWith(UTextRange<UTF8>("--"))) {
      ThrowCLIError(UTextRange<UTF8>("Parameters must be of the form '--key value' or '--key=value'"),
                    -1);
    }
    // The search starts behind the two dashes and stops at the first '=', so a value may contain
    // more of them. "--user=ann" has it at 6: the key is bytes 2 to 5, "user", and the value is
    // "ann". "--a=b=c" gives "a" and "b=c".
    const std::size_t equals = argument.Find('=', 2);
    UTextRange<UTF8> keyBytes;
    UTextRange<UTF8> valueBytes;
    if (equals != CopiedUString<UTF8>::npos) {
      keyBytes = UTextRange<UTF8>(argument.begin() + 2, argument.begin() + equals);
      valueBytes = argument.Substring(equals + 1);
    } else {
      keyBytes = argument.Substring(2);
      // The next argument is the value whatever it looks like, even when it starts with "--". A
      // key at the very end has none and gives the usage error.
      valueBytes = NextArgument(cursor);
    }
    // '=' and the ASCII of the names are the same bytes in every locale's
    // set; the key and the value are taken in on their own.
    CopiedUString<UTF8> key = UserText(keyBytes, "The name of a parameter");
    // The name goes into error messages, so control characters typed in it are escaped first. It
    // is built here because the key is moved away below.
    const CopiedUString<UTF8> shownKey = EscapeControlCharactersInLine(key);
    const std::string what = "--" + std::string(shownKey.begin(), shownKey.end());
    if (Is(key, "outFile")) {
      // The output file is kept apart and does not appear among the parameters; when it is given
      // twice, the last one counts.
      outFile_ = UserPath(valueBytes, "The path in " + what);
    } else if (kind_ == kLogin && Is(key, "masthead")) {
      // Only a login's masthead is a path. In a request the same name is an ordinary parameter and
      // its value is taken in as text.
      parameters_.push_back({std::move(key), UserPath(valueBytes, "The path in " + what)});
    } else {
      parameters_.push_back({std::move(key), UserText(valueBytes, "The value of " + what)});
    }
  }
}

void CommandLine::ParseLogin(std::size_t& cursor) {
  // Set before ParseParameters runs, since that function looks at the kind to decide how
  // "--masthead" is read.
  kind_ = kLogin;
  CLIConfiguration defaults;
  LoadCLIConfiguration(defaults, true);
  server_ = std::move(defaults.host);
  user_ = std::move(defaults.user);
  password_ = std::move(defaults.password);
  token_ = std::move(defaults.token);

  ParseParameters(cursor);
  // Values from the command line replace those of the environment. The list is in the order given,
  // so of repeated names the last wins. Names not listed here change no login value but stay in
  // the parameters.
  for (const auto& [key, value] : parameters_) {
    if (Is(key, "server")) {
      server_ = value;
    } else if (Is(key, "user")) {
      user_ = value;
    } else if (Is(key, "password")) {
      password_ = value;
    } else if (Is(key, "masthead")) {
      masthead_ = value;
    } else if (Is(key, "token")) {
      token_ = value;
    }
  }

  RefuseUserInformation(server_);  // before the server text is echoed
  const bool quiet = IsQuietMode();
  if (!quiet) {
    if (server_.IsEmpty()) {
      server_ = Prompt(UTextRange<UTF8>("Server  "), UTextRange<UTF8>());
    } else {
      EchoValue("Server  ", server_);
    }
  }
  // Taken before any prompt for user or password, so it tells what the arguments and the
  // environment supplied. OXL_USER alone is therefore enough to conflict with a token or with
  // Windows authentication.
  const bool hasUserOrPassword = !user_.IsEmpty() || !password_.IsEmpty();
  if (windowsAuthentication_) {
    if (hasUserOrPassword) {
      ThrowCLIError(UTextRange<UTF8>("Warning: You can't login with username and password if you "
                                     "selected the option --windowsAuhtentication"),
                    -1);
    }
    // Windows authentication needs no user or password, so the prompts below are skipped.
    return;
  }
  if (!token_.IsEmpty() && hasUserOrPassword) {
    ThrowCLIError(UTextRange<UTF8>("Warning: You can either login with bearer token or username "
                                   "and password not both"),
                  -1);
  }
  // A bearer token replaces user and password, so neither is asked for. In quiet mode nothing is
  // asked and missing values stay empty for the caller to deal with.
  if (!quiet && token_.IsEmpty()) {
    if (user_.IsEmpty()) {
      user_ = Prompt(UTextRange<UTF8>("User    "), UTextRange<UTF8>());
    } else {
      EchoValue("User    ", user_);
    }
    if (password_.IsEmpty()) password_ = PromptHidden(UTextRange<UTF8>("Password"));
  }
}

void CommandLine::ParseBody(std::size_t& cursor) {
  // NextArgument never moves the cursor past the end, so this cannot wrap around.
  const std::size_t remaining = arguments_.size() - cursor;
  // An input file is recognised by what follows it. In "oxl post in.xml import" two arguments
  // remain and the second is no parameter, so "in.xml" is the file. In "oxl post import --x 1" the
  // one after "import" starts with "--", so "import" is left for ParseResource and the body is
  // prompted for. Without a file, quiet mode leaves the body empty.
  if (remaining >= 2 && !arguments_[cursor + 1].StartsWith(UTextRange<UTF8>("--"))) {
    const FileLocation inputFile(UserPath(NextArgument(cursor), "The path of the input file"));
    body_ = ReadTextFile(inputFile, &UTF8CharsetName());
  } else if (!IsQuietMode()) {
    body_ = Prompt(UTextRange<UTF8>("Input"), UTextRange<UTF8>());
  }
}

bool CommandLine::ParseResource(std::size_t& cursor) {
  EscapedResource escaped = EscapeResourcePath(UserText(NextArgument(cursor), "The resource"));
  resourcePath_ = std::move(escaped.path);
  return escaped.encodedInDeploymentCharset;
}

void CommandLine::Parse() {
  try {
    ExtractFlags();
    if (arguments_.empty()) throw CLIInvalidUsage();
    // Taken in before the count is checked, so ProgramPath is already filled when a call without a
    // command word ends in the usage error.
    programPath_ = UserPath(arguments_[0], "The program's path");
    if (arguments_.size() == 1) throw CLIInvalidUsage();
    std::size_t cursor = 1;
    const CopiedUString<UTF8>& word = NextArgument(cursor);
    // The warning is held back until the whole line has parsed, so a command that fails shows only
    // its error.
    bool warnOfEncoding = false;
    if (Is(word, "login")) {
      ParseLogin(cursor);
    } else {
      if (Is(word, "get")) {
        method_ = HTTPMethod::GET;
      } else if (Is(word, "post")) {
        method_ = HTTPMethod::POST;
      } else if (Is(word, "put")) {
        method_ = HTTPMethod::PUT;
      } else if (Is(word, "delete")) {
        method_ = HTTPMethod::DELETE;
      } else {
        throw CLIInvalidUsage();
      }
      kind_ = kRequest;
      // The input file stands before the resource on the command line, so the body has to be read
      // first to leave the cursor on the resource.
      if (method_ == HTTPMethod::POST || method_ == HTTPMethod::PUT) ParseBody(cursor);
      warnOfEncoding = ParseResource(cursor);
      ParseParameters(cursor);
    }
    parsed_ = true;
    if (warnOfEncoding) {
      WriteErrorLine(UTextRange<UTF8>(
          "Warning: KTD encoding will be used for the resource URL because it contains non-ASCII "
          "characters"));
    }
  } catch (...) {
    // Only these three are reset. Texts already taken in and the process-wide quiet flag keep
    // their values, so callers must look at IsParsed or CommandKind before using the rest.
    parsed_ = false;
    windowsAuthentication_ = false;
    kind_ = kNone;
    throw;
  }
}
