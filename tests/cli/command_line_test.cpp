#include "cli/command_line.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_error.h"
#include "cli/quiet_mode.h"
#include "base/charsets/deployment_charset.h"
#include "tests/cli/cli_test_support.h"

namespace {

using Parameters = std::vector<std::pair<std::string, std::string>>;

CommandLine Make(const std::vector<std::string>& arguments) {
  std::vector<CopiedUString<UTF8>> copied;
  for (const std::string& argument : arguments) copied.push_back(U8(argument));
  return CommandLine(std::move(copied));
}

Parameters ParametersOf(const CommandLine& command) {
  Parameters parameters;
  for (const auto& [key, value] : command.Parameters()) parameters.emplace_back(Str(key), Str(value));
  return parameters;
}

// What a parse throws: the message and exit code of a CLIError, and whether
// it is the usage error.
struct Failure {
  std::string message;
  int exitCode;
  bool usage;
};

std::optional<Failure> ParseFailure(CommandLine& command) {
  try {
    command.Parse();
    return std::nullopt;
  } catch (const CLIInvalidUsage& error) {
    return Failure{Str(error.Message()), error.ExitCode(), true};
  } catch (const CLIError& error) {
    return Failure{Str(error.Message()), error.ExitCode(), false};
  }
}

constexpr const char* kParameterForm = "Parameters must be of the form '--key value' or '--key=value'";

class CommandLineTest : public CLITest {};

TEST_F(CommandLineTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"oxl"},
      {"oxl", "foo"},
      {"oxl", ""},                   // an empty command word
      {"oxl", "GET"},                // no resource
      {"oxl", "POST", "-q"},         // no resource, quiet
      {"oxl", "-q", "-Q"},           // only flags
      {"oxl", "GET", "x", "--a"},    // a key without its value
      {"oxl", "GET", "x", "--"},     // the empty key without its value
      {"oxl", "login", "-q", "--server"},
      {"oxl", "getx", "computers"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    CommandLine command = Make(arguments);
    const std::optional<Failure> failure = ParseFailure(command);
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->usage);
    EXPECT_EQ(failure->message, Str(UsageText()));
    EXPECT_EQ(failure->exitCode, -1);
    EXPECT_EQ(command.CommandKind(), CommandLine::kNone);
    EXPECT_FALSE(command.IsParsed());
  }
}

TEST_F(CommandLineTest, Requests) {
  struct Case {
    std::vector<std::string> arguments;
    HTTPMethod method;
    std::string resource;
    Parameters parameters;
    std::string outFile;
    bool quiet;
  };
  const Case cases[] = {
      {{"oxl", "-Q", "GET", "computers"}, HTTPMethod::GET, "computers", {}, "", true},
      {{"oxl", "GET", "computers", "-q"}, HTTPMethod::GET, "computers", {}, "", true},
      {{"oxl", "gEt", "a b/c%20d?x=1 2"}, HTTPMethod::GET, "a%20b/c%20d?x=1%202", {}, "", false},
      {{"oxl", "Delete", "computers/5"}, HTTPMethod::DELETE, "computers/5", {}, "", false},
      {{"oxl", "PUT", "-q", "computers", "--a", "b"}, HTTPMethod::PUT, "computers", {{"a", "b"}}, "", true},
      // Keys and values as written; repeats kept in order.
      {{"oxl", "GET", "r", "--a", "b", "--c=d=e", "--a=", "--=v", "--key", "--other", "--a", "2"},
       HTTPMethod::GET,
       "r",
       {{"a", "b"}, {"c", "d=e"}, {"a", ""}, {"", "v"}, {"key", "--other"}, {"a", "2"}},
       "",
       false},
      // outFile in any case is taken apart; the last one counts.
      {{"oxl", "GET", "r", "--OUTFILE", "one", "--x", "y", "--outfile=two"},
       HTTPMethod::GET, "r", {{"x", "y"}}, "two", false},
      // Non-ASCII outside a custom site keeps its bytes.
      {{"oxl", "GET", "caf\xC3\xA9 x/sites/\xE6\x97\xA5"},
       HTTPMethod::GET, "caf\xC3\xA9%20x/sites/\xE6\x97\xA5", {}, "", false},
      // Both flags anywhere, in any case, repeated.
      {{"oxl", "--WindowsAuthentication", "GET", "-q", "r", "--WINDOWSAUTHENTICATION"},
       HTTPMethod::GET, "r", {}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    SetQuietMode(false);
    CommandLine command = Make(c.arguments);
    command.Parse();
    EXPECT_TRUE(command.IsParsed());
    EXPECT_EQ(command.CommandKind(), CommandLine::kRequest);
    EXPECT_EQ(command.Method(), c.method);
    EXPECT_EQ(Str(command.ResourcePath()), c.resource);
    EXPECT_EQ(ParametersOf(command), c.parameters);
    EXPECT_EQ(Str(command.OutFile()), c.outFile);
    EXPECT_EQ(IsQuietMode(), c.quiet);
    EXPECT_EQ(Str(command.ProgramPath()), "oxl");
    EXPECT_TRUE(command.Body().IsEmpty());
  }
}

TEST_F(CommandLineTest, ParameterFormErrorsAndTheFlagsAfterAFailure) {
  const std::vector<std::vector<std::string>> cases = {
      {"oxl", "GET", "r", "x"},
      {"oxl", "GET", "r", "-"},
      {"oxl", "GET", "r", "-x"},
      {"oxl", "GET", "r", "--a", "b", "c"},
      {"oxl", "login", "positional"},
      {"oxl", "--windowsauthentication", "-q", "GET", "r", "-k"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    CommandLine command = Make(arguments);
    const std::optional<Failure> failure = ParseFailure(command);
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->usage);
    EXPECT_EQ(failure->message, kParameterForm);
    EXPECT_EQ(failure->exitCode, -1);
    EXPECT_EQ(command.CommandKind(), CommandLine::kNone);
    EXPECT_FALSE(command.WindowsAuthentication());
  }
  // The quiet flag stays set after a failed parse.
  EXPECT_TRUE(IsQuietMode());
}

TEST_F(CommandLineTest, TheBodyOfPostAndPut) {
  const std::string file = Directory().Path("body.xml");
  WriteText(file, "<Query>caf\xC3\xA9</Query>\n");
  const std::string utf16 = Directory().Path("body16.xml");
  WriteText(utf16, std::string("\xFF\xFE<\0x\0>\0\xE9\0", 10));

  struct Case {
    std::vector<std::string> arguments;
    std::string body;
    std::string resource;
  };
  const Case cases[] = {
      {{"oxl", "POST", file, "computers"}, "<Query>caf\xC3\xA9</Query>\n", "computers"},
      {{"oxl", "put", utf16, "computers", "--a", "b"}, "<x>\xC3\xA9", "computers"},
      // The second argument begins with "--": the first is the resource.
      {{"oxl", "POST", "-q", "computers", "--a", "b"}, "", "computers"},
      {{"oxl", "POST", "-q", "computers"}, "", "computers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = Make(c.arguments);
    command.Parse();
    EXPECT_EQ(Str(command.Body()), c.body);
    EXPECT_EQ(Str(command.ResourcePath()), c.resource);
  }
  // A missing input file is a file error, not a CLIError.
  CommandLine missing = Make({"oxl", "POST", Directory().Path("none.xml"), "computers"});
  EXPECT_THROW(missing.Parse(), DebuggableException);
  EXPECT_EQ(missing.CommandKind(), CommandLine::kNone);
}

TEST_F(CommandLineTest, LoginValuesFromEnvironmentAndParameters) {
  ScopedEnvironment server("OXL_SERVER", "env-server");
  ScopedEnvironment user("OXL_USER", "env-user");
  ScopedEnvironment password("OXL_PASSWORD", "env-password");

  CommandLine command = Make({"oxl", "LOGIN", "-q", "--server=a", "--Server", "b", "--masthead=m.tkzp",
                              "--other", "x"});
  command.Parse();
  EXPECT_EQ(command.CommandKind(), CommandLine::kLogin);
  EXPECT_EQ(Str(command.Server()), "b");  // later parameters win
  EXPECT_EQ(Str(command.User()), "env-user");
  EXPECT_EQ(Str(command.Password()), "env-password");
  EXPECT_EQ(Str(command.Masthead()), "m.tkzp");
  EXPECT_TRUE(command.Token().IsEmpty());
}

TEST_F(CommandLineTest, QuietLoginWithNothingGiven) {
  CommandLine command = Make({"oxl", "login", "-q"});
  command.Parse();
  EXPECT_EQ(command.CommandKind(), CommandLine::kLogin);
  EXPECT_TRUE(command.Server().IsEmpty());
  EXPECT_TRUE(command.User().IsEmpty());
  EXPECT_TRUE(command.Password().IsEmpty());
}

TEST_F(CommandLineTest, ConflictingLoginOptions) {
  constexpr const char* kWindows =
      "Warning: You can't login with username and password if you selected the option "
      "--windowsAuhtentication";
  constexpr const char* kToken =
      "Warning: You can either login with bearer token or username and password not both";
  struct Case {
    std::vector<std::string> arguments;
    const char* message;  // null: parsed
    bool windowsAuthentication;
  };
  const Case cases[] = {
      {{"oxl", "login", "-q", "--windowsauthentication", "--user=u"}, kWindows, false},
      {{"oxl", "login", "-q", "--WindowsAuthentication", "--password", "p"}, kWindows, false},
      {{"oxl", "login", "-q", "--windowsauthentication", "--server=s"}, nullptr, true},
      {{"oxl", "login", "-q", "--token=t", "--user=u"}, kToken, false},
      {{"oxl", "login", "-q", "--token=t", "--password=p"}, kToken, false},
      {{"oxl", "login", "-q", "--token=t"}, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = Make(c.arguments);
    const std::optional<Failure> failure = ParseFailure(command);
    if (c.message == nullptr) {
      EXPECT_FALSE(failure.has_value());
      EXPECT_EQ(command.CommandKind(), CommandLine::kLogin);
    } else {
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->message, c.message);
      EXPECT_EQ(failure->exitCode, -1);
      EXPECT_EQ(command.CommandKind(), CommandLine::kNone);
    }
    EXPECT_EQ(command.WindowsAuthentication(), c.windowsAuthentication);
  }
}

TEST_F(CommandLineTest, GivenLoginValuesAreEchoedAndMissingOnesPrompted) {
  RedirectedStream input(Directory(), 0, "typed-user\r\nsecret\n");
  RedirectedStream output(Directory(), 1);
  RedirectedStream error(Directory(), 2);
  CommandLine command = Make({"oxl", "login", "--server=srv"});
  command.Parse();
  EXPECT_EQ(Str(command.User()), "typed-user");
  EXPECT_EQ(Str(command.Password()), "secret");
  EXPECT_EQ(output.Text(), "Server  : srv\n");
  EXPECT_EQ(error.Text(), "User    : Password: \n");
}

TEST_F(CommandLineTest, TextIsReadInTheLocaleCharsetAndPathsOnlyAsUTF8) {
  struct Case {
    const char* charset;
    std::vector<std::string> arguments;
    std::string user;      // when it parses
    std::string password;
    std::string failure;   // the CLIError's message otherwise
  };
  const Case cases[] = {
      // Typed in a Latin-1 or EUC-JP terminal: the characters typed.
      {"ISO-8859-1", {"oxl", "login", "-q", "--user=M\xFCller", "--password", "p\xE9"},
       "M\xC3\xBCller", "p\xC3\xA9", ""},
      {"EUC-JP", {"oxl", "login", "-q", "--user=\xC6\xFC\xCB\xDC", "--password=x"},
       "\xE6\x97\xA5\xE6\x9C\xAC", "x", ""},
      // The same bytes are no UTF-8 text, nor Latin-1 bytes EUC-JP text.
      {"UTF-8", {"oxl", "login", "-q", "--user=M\xFCller"}, "", "",
       "The value of --user is not text in the locale's character set (UTF-8)."},
      {"EUC-JP", {"oxl", "login", "-q", "--token", "M\xFC"}, "", "",
       "The value of --token is not text in the locale's character set (EUC-JP)."},
      {"ISO-8859-1", {"oxl", "GET", "r", "--\x1b\x81=x"}, "", "", ""},
      {"UTF-8", {"oxl", "GET", "r", "--\x81=x"}, "", "",
       "The name of a parameter is not text in the locale's character set (UTF-8)."},
      {"UTF-8", {"oxl", "GET", "caf\xE9"}, "", "",
       "The resource is not text in the locale's character set (UTF-8)."},
      // Paths are their bytes, UTF-8 in every locale.
      {"ISO-8859-1", {"oxl", "GET", "r", "--outFile=M\xC3\xBCller"}, "", "", ""},
      {"ISO-8859-1", {"oxl", "GET", "r", "--outFile=M\xFCller"}, "", "",
       "The path in --outFile is not UTF-8: it cannot be used."},
      {"UTF-8", {"oxl", "GET", "r", "--OUTFILE", "M\xFCller"}, "", "",
       "The path in --OUTFILE is not UTF-8: it cannot be used."},
      {"ISO-8859-1", {"oxl", "login", "-q", "--masthead=m\xFC.tkzp"}, "", "",
       "The path in --masthead is not UTF-8: it cannot be used."},
      {"ISO-8859-1", {"oxl", "PUT", "b\xFC" "dy.xml", "r"}, "", "",
       "The path of the input file is not UTF-8: it cannot be used."},
  };
  for (const Case& c : cases) {
    const ScopedConsoleCharset charset(c.charset);
    CommandLine command = Make(c.arguments);
    const std::optional<Failure> failure = ParseFailure(command);
    if (c.failure.empty()) {
      EXPECT_FALSE(failure.has_value()) << c.charset << " " << c.arguments.back() << ": "
                                        << (failure ? failure->message : "");
      EXPECT_EQ(Str(command.User()), c.user) << c.charset;
      EXPECT_EQ(Str(command.Password()), c.password) << c.charset;
    } else {
      ASSERT_TRUE(failure.has_value()) << c.charset << " " << c.arguments.back();
      EXPECT_EQ(failure->message, c.failure);
      EXPECT_EQ(failure->exitCode, -1);
      EXPECT_FALSE(failure->usage);
    }
  }
  // A request's "masthead" is a parameter like any other, and an outFile
  // path given as UTF-8 is kept exactly in every locale.
  const ScopedConsoleCharset latin1("ISO-8859-1");
  CommandLine request = Make({"oxl", "GET", "r", "--masthead=\xE9", "--outFile=\xC3\xA9"});
  request.Parse();
  EXPECT_EQ(ParametersOf(request), (Parameters{{"masthead", "\xC3\xA9"}}));
  EXPECT_EQ(Str(request.OutFile()), "\xC3\xA9");
}

TEST_F(CommandLineTest, EnvironmentTextIsReadInTheLocaleCharsetAndNeverTakenAsUnset) {
  ScopedEnvironment user("OXL_USER", "M\xFCller");
  ScopedEnvironment password("OXL_PASSWORD", "p\xE9");
  {
    const ScopedConsoleCharset latin1("ISO-8859-1");
    CommandLine command = Make({"oxl", "login", "-q"});
    command.Parse();
    EXPECT_EQ(Str(command.User()), "M\xC3\xBCller");
    EXPECT_EQ(Str(command.Password()), "p\xC3\xA9");
  }
  CommandLine command = Make({"oxl", "login", "-q"});
  const std::optional<Failure> failure = ParseFailure(command);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->message,
            "The value of OXL_USER is not text in the locale's character set (UTF-8).");
  EXPECT_EQ(failure->exitCode, -1);
}

// The deployment character set for one test.
class DeploymentCharset {
 public:
  explicit DeploymentCharset(const std::string& name) { SetDeploymentCharset(name); }
  ~DeploymentCharset() { SetDeploymentCharset("US-ASCII"); }
};

// Each (name, codec) in the Python codec, with only spaces escaped: what
// the parser must send for a custom site's name. One run of python3 for all.
std::vector<std::string> PythonEncoded(const std::vector<std::pair<std::string, std::string>>& names) {
  std::string command =
      "python3 -c \"import sys; a = sys.argv[1:]; sys.stdout.buffer.write(b'\\0'.join("
      "a[i].encode(a[i + 1]).replace(b' ', b'%20') for i in range(0, len(a), 2)))\"";
  for (const auto& [name, codec] : names) command += " '" + name + "' " + codec;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string bytes;
  char buffer[256];
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    bytes.append(buffer, n);
  }
  std::vector<std::string> encoded;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    encoded.push_back(bytes.substr(start, end - start));
  }
  encoded.push_back(bytes.substr(start));
  return encoded;
}

TEST_F(CommandLineTest, CustomSiteNamesAreSentInTheDeploymentEncoding) {
  struct Case {
    const char* charset;  // ICU's name
    const char* codec;    // Python's name
    std::string name;
  };
  const Case cases[] = {
      {"windows-1252", "cp1252", "Caf\xC3\xA9 S\xC3\xBC" "d \xE2\x82\xAC"},
      {"ISO-8859-1", "latin-1", "\xC3\xA9t\xC3\xA9"},
      {"Shift_JIS", "shift_jis", "\xE6\x97\xA5\xE6\x9C\xAC \xE3\x82\xB5\xE3\x82\xA4\xE3\x83\x88"},
      {"windows-949-2000", "cp949", "\xED\x95\x9C\xEA\xB5\xAD"},
      {"UTF-8", "utf-8", "Caf\xC3\xA9 \xE2\x80\x8B"},
  };
  std::vector<std::pair<std::string, std::string>> names;
  for (const Case& c : cases) names.emplace_back(c.name, c.codec);
  const std::vector<std::string> expected = PythonEncoded(names);
  ASSERT_EQ(expected.size(), std::size(cases));
  for (std::size_t i = 0; i != std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.charset);
    DeploymentCharset charset(c.charset);
    RedirectedStream error(Directory(), 2);
    const std::string resource = "api/custom/" + c.name + "/fixlets x";
    CommandLine command = Make({"oxl", "GET", resource, "--q", "a b"});
    command.Parse();
    EXPECT_EQ(Str(command.ResourcePath()),
              "api/custom/" + expected[i] + "/fixlets%20x");
    EXPECT_EQ(ParametersOf(command), (Parameters{{"q", "a b"}}));
    EXPECT_EQ(error.Text(),
              "Warning: KTD encoding will be used for the resource URL because it contains "
              "non-ASCII characters\n");
  }
  // The site name runs to the end when no '/' follows; only the first
  // "/custom/" counts; a non-ASCII byte anywhere brings the rule in.
  DeploymentCharset charset("windows-1252");
  const std::pair<std::string, std::string> more[] = {
      {"/custom/caf\xC3\xA9", "/custom/caf\xE9"},
      {"x/custom/a b/custom/\xC3\xA9", "x/custom/a%20b/custom/\xC3\xA9"},
      {"/custom/site/\xC3\xA9", "/custom/site/\xC3\xA9"},
  };
  for (const auto& [resource, escaped] : more) {
    RedirectedStream error(Directory(), 2);
    CommandLine command = Make({"oxl", "GET", resource});
    command.Parse();
    EXPECT_EQ(Str(command.ResourcePath()), escaped) << resource;
  }
}

TEST_F(CommandLineTest, CustomSiteNamesStayOneSegmentInEveryDeploymentEncoding) {
  // The converted bytes of a name never act as URL syntax: a NUL, a control,
  // a space, '/', '?', '#', '%' or '\\' among them is escaped, so the name
  // stays one segment of its bytes in the set; the rest of the resource is
  // as typed. Sets whose names hold none of those bytes send them unescaped,
  // and where a set keeps the bytes of ASCII, the ASCII typed in the name is
  // as typed too.
  struct Case {
    const char* charset;
    std::string name;
    std::string sent;  // the name in the path
  };
  const Case cases[] = {
      {"UTF-16BE", "\xC3\xA9", std::string("%00\xE9")},
      {"UTF-16LE", "\xC3\xA9", std::string("\xE9%00")},
      {"UTF-16LE", "a%b\xC3\xA9", std::string("a%00%25%00b%00\xE9%00")},
      {"HZ-GB-2312", "\xE7\xA7\x91", "~{%3fF"},  // U+79D1
      {"UTF-7", "\xCF\xB0", "+A%2fA-"},           // U+03F0
      // ISO-2022-JP switches with ESC, a control.
      {"ISO-2022-JP", "\xE6\x97\xA5", "%1b$BF|%1b(B"},
      // In EBCDIC two ACK controls are the bytes "..": no dot segment.
      {"ibm-37", "\x06\x06\xC3\xA9", "..Q"},
      {"ibm-37", "\x06\x06", "%2e%2e"},
      {"ibm-37", "\x06", "%2e"},
      // The usual sets: bytes as converted, a typed '%' as typed, a space
      // escaped.
      {"Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC", "\x93\xFA\x96{"},
      {"GB18030", "\xC3\x80\xE4\xB8\xAD", "\x81" "0\x86" "8\xD6\xD0"},  // four bytes, two
      {"windows-1252", "Caf\xC3\xA9 50%", "Caf\xE9%2050%"},
      {"windows-1252", "Caf\xC3\xA9 50%25", "Caf\xE9%2050%25"},
      {"UTF-8", "%41\xC3\xA9%", "%41\xC3\xA9%"},
      // A second byte '\\' (U+8868 U+793A, U+30BD, U+8A31) is escaped; a typed
      // one is not.
      {"Shift_JIS", "\xE8\xA1\xA8\xE7\xA4\xBA", "\x95%5c\x8e\xA6"},
      {"windows-31j", "\xE3\x82\xBD", "\x83%5c"},
      {"Big5", "\xE8\xA8\xB1", "\xB3%5c"},
      {"Shift_JIS", "\xE6\x97\xA5\\\xE6\x9C\xAC", "\x93\xFA\\\x96{"},
      // U+2116, which reads back as itself (U+F86F, written the same, does
      // not and is refused).
      {"Shift_JIS", "a\xE2\x84\x96" "b", "a\x87\x82" "b"},
      // Typed ASCII beside converted bytes in stateful sets: as typed where
      // the converted runs join as the whole name converts...
      {"ISO-2022-JP", "\xE6\x97\xA5%", "%1b$BF|%1b(B%"},
      {"UTF-7", "%\xC3\xA9", "%+AOk-"},
      // ...and every byte escaped where they do not: HZ closes its run only
      // before more text, UTF-7 with '-' only before a base64 letter.
      {"HZ-GB-2312", "\xE7\xA7\x91%", "~{%3fF~}%25"},
      {"UTF-7", "\xC3\xA9.%", "+AOk.%25"},
      // A set that gives the typed ASCII other bytes.
      {"ibm-37", "%\xC3\xA9", "lQ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.name);
    DeploymentCharset charset(c.charset);
    RedirectedStream error(Directory(), 2);
    CommandLine command =
        Make({"oxl", "DELETE", "/api/custom/" + c.name + "/computers/5 x\xC3\xA9"});
    command.Parse();
    EXPECT_EQ(Str(command.ResourcePath()), "/api/custom/" + c.sent + "/computers/5%20x\xC3\xA9");
  }
  // A name typed as a dot segment stays as typed.
  DeploymentCharset charset("windows-1252");
  RedirectedStream error(Directory(), 2);
  CommandLine command = Make({"oxl", "GET", "/api/custom/../caf\xC3\xA9"});
  command.Parse();
  EXPECT_EQ(Str(command.ResourcePath()), "/api/custom/../caf\xC3\xA9");
}

TEST_F(CommandLineTest, CustomSiteNamesEndWhereTheirPathSegmentDoes) {
  // A typed '?' or '#' ends the name as a '/' does, whatever the set and
  // wherever the non-ASCII text is; the query or fragment after it stays as
  // typed, for the request to leave out.
  struct Case {
    const char* charset;
    std::string resource;
    std::string escaped;
  };
  const Case cases[] = {
      {"UTF-8", "/api/custom/mysite?q=\xC3\xA9", "/api/custom/mysite?q=\xC3\xA9"},
      {"UTF-8", "/api/custom/\xC3\xA9?x=1", "/api/custom/\xC3\xA9?x=1"},
      {"UTF-8", "/api/custom/\xC3\xA9#x y/z", "/api/custom/\xC3\xA9#x%20y/z"},
      {"UTF-8", "/api/custom/my%20site/\xC3\xA9", "/api/custom/my%20site/\xC3\xA9"},
      {"UTF-8", "/api/custom/?\xC3\xA9", "/api/custom/?\xC3\xA9"},
      {"UTF-16LE", "/api/custom/\xC3\xA9?x=1", "/api/custom/\xE9%00?x=1"},
      {"UTF-16LE", "/api/custom/a#\xC3\xA9", "/api/custom/a%00#\xC3\xA9"},
      // The same in ASCII: no conversion at all.
      {"UTF-16LE", "/api/custom/mysite?q=e", "/api/custom/mysite?q=e"},
      {"UTF-16LE", "/api/custom/my%20site/e", "/api/custom/my%20site/e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.resource);
    DeploymentCharset charset(c.charset);
    RedirectedStream error(Directory(), 2);
    CommandLine command = Make({"oxl", "GET", c.resource});
    command.Parse();
    EXPECT_EQ(Str(command.ResourcePath()), c.escaped);
  }
}

TEST_F(CommandLineTest, CustomSiteNamesTheDeploymentEncodingCannotCarry) {
  struct Case {
    const char* charset;
    std::string resource;
  };
  const Case cases[] = {
      {"windows-1252", "api/custom/\xE6\x97\xA5/fixlets"},
      // A zero-width space has no place in windows-1252: refused, not dropped.
      {"windows-1252", "api/custom/Caf\xC3\xA9\xE2\x80\x8B/fixlets"},
      {"US-ASCII", "/custom/caf\xC3\xA9"},
      // Shift_JIS writes U+F86F as the bytes of U+2116 (which is sent).
      {"Shift_JIS", "/api/custom/a\xEF\xA1\xAF" "b/computers"},
      {"Shift_JIS", "/api/custom/a\xEF\xA1\xAF?q=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resource);
    DeploymentCharset charset(c.charset);
    RedirectedStream error(Directory(), 2);
    CommandLine command = Make({"oxl", "GET", c.resource});
    const std::optional<Failure> failure = ParseFailure(command);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "");
    EXPECT_EQ(failure->exitCode, -1);
    EXPECT_FALSE(failure->usage);
    EXPECT_EQ(error.Text(),
              "The resource name contains invalid characters. Use only KTD encoding characters for "
              "this field.\n");
  }
}

}  // namespace
