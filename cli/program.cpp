#include "cli/program.h"

#include "cli/cli_configuration.h"
#include "cli/cli_error.h"
#include "cli/command_line.h"
#include "cli/console_charset.h"
#include "cli/console_output.h"
#include "cli/environment_value.h"
#include "cli/login_commands.h"
#include "cli/request_command.h"
#include "cli/start_up.h"
#include "cli/refused_place.h"
#include "base/files/file_io_error.h"
#include "cli/unexpected_error.h"
#include "base/system/console_code_pages.h"

namespace {

// A login with the values the parser gathered; its result line goes to
// standard output. A login that was not attempted is a failure: -1.
int RunLogin(const CommandLine& parsed) {
  const CommandLine command(parsed);
  bool loggedIn = false;
  if (command.WindowsAuthentication()) {
    loggedIn = WindowsAuthenticationLogin(command.Server(), command.Masthead());
  } else if (!command.Token().IsEmpty()) {
    loggedIn = TokenLogin(command.Server(), command.Token(), command.Masthead());
  } else {
    loggedIn = PasswordLogin(command.Server(), command.User(), command.Password(), command.Masthead());
  }
  if (!loggedIn) {
    WriteOutputLine(UTextRange<UTF8>("Login failed."));
    return -1;
  }
  WriteOutputLine(UTextRange<UTF8>("Successfully logged in to server!"));
  return 0;
}

// A request with the cached session; the command itself writes the body,
// or an empty line when it went to the output file, to standard output.
int RunRequest(const CommandLine& command) {
  CLIConfiguration configuration;
  LoadCLIConfiguration(configuration, false);
  if (!configuration.HasSessionToken()) {
    ThrowCLIError(UTextRange<UTF8>("No cached session exists.  Use the command 'oxl login' to "
                                   "reauthenticate."),
                  3);
  }
  RunRequestCommand(configuration, command.Method(), command.ResourcePath(), command.Parameters(),
                    command.Body(), command.OutFile());
  return 0;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  try {
    // Everything the run writes and reads from here on is in the locale's
    // character set; and no place is looked at through a path that is not
    // UTF-8.
    UseLocaleConsoleCharset();
    RequireUTF8PathEnvironment();
  } catch (const CLIError& error) {
    WriteErrorLine(error.Message());
    return error.ExitCode();
  } catch (...) {
    return ReportUnexpectedError();
  }
  FileLocation mastheadLocation;
  if (const int failed = StartUp(mastheadLocation)) return failed;
  try {
    ConsoleCodePages::Instance();
    CommandLine command(argc, argv);
    command.Parse();
    return command.CommandKind() == CommandLine::kLogin ? RunLogin(command) : RunRequest(command);
  } catch (const CLIError& error) {
    WriteErrorLine(error.Message());
    return error.ExitCode();
  } catch (const UnsafeFileError& refusal) {
    return ReportRefusedPlace(refusal);
  } catch (...) {
    return ReportUnexpectedError();
  }
}
