/*
 * Makes one login attempt as a GET and turns whatever comes back into a LogonResult. TryLogon
 * builds the URL and headers, collects the response, reads the answer's headers and then judges by
 * status: 200 stores the session in the data source's parameters, 401 is matched against a list of
 * refusal texts, and another status becomes a server error message. Exceptions raised during the
 * attempt become messages as well, so callers look at the outcome. The challenge and principal
 * left in the result are the two inputs KerberosClient::MakeAuthorization takes.
 */
#include "server/logon.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/codecs/base64.h"
#include "base/errors/current_exception_text.h"
#include "base/format/format_arguments.h"
#include "base/format/format_string.h"
#include "base/numerals/numeral_parsing.h"
#include "base/strings/ascii.h"
#include "base/strings/control_character_escape.h"
#include "http/curl_error.h"
#include "base/log/log_message.h"
#include "server/http_response_receiver.h"
#include "server/server_error_message.h"
#include "url/url_builder.h"
#include "url/url_info.h"
#include "win32/registry_read_batch.h"

// The principal is held by a unique_ptr, so the copy gets an object of its own; a null one stays
// null.
LogonResult::LogonResult(const LogonResult& other)
    : outcome(other.outcome),
      message(other.message),
      body(other.body),
      challenge(other.challenge),
      principal(other.principal ? std::make_unique<ServicePrincipalName>(*other.principal) : nullptr),
      connectedAddress(other.connectedAddress) {}

LogonResult& LogonResult::operator=(const LogonResult& other) {
  if (this == &other) return *this;
  outcome = other.outcome;
  message = other.message;
  body = other.body;
  challenge = other.challenge;
  principal = other.principal ? std::make_unique<ServicePrincipalName>(*other.principal) : nullptr;
  connectedAddress = other.connectedAddress;
  return *this;
}

namespace {

// The refusal texts of a 401 answer, in the order they are compared.
struct Refusal {
  const char* body;
  LogonOutcome outcome;
};
// RefusalOutcome compares the whole body with these texts, not a part of it, so a body with
// anything added falls through to kLogonFailed.
constexpr Refusal kRefusals[] = {
    {"user upgrade required", kLogonUserUpgradeRequired},
    {"password change required", kLogonPasswordChangeRequired},
    {"does not have required permission", kLogonMissingPermission},
    {"does not have required role", kLogonMissingRole},
    {"login attempts exceeded", kLogonTooManyAttempts},
    {"console login permission required", kLogonConsolePermissionRequired},
    {"Lumivue login permission required", kLogonLumivuePermissionRequired},
    {"API login permission required", kLogonAPIPermissionRequired},
    {"Varrow login permission required", kLogonVarrowPermissionRequired},
    {"Local user login required. Cannot use identity provider credentials to login because SAML "
     "authentication is enabled.",
     kLogonLocalUserRequired},
    {"Local operators login has been disabled.", kLogonLocalOperatorsDisabled},
    {"Disable local operators setting is corrupted.", kLogonLocalOperatorsSettingCorrupted},
    {"invalid client certificate", kLogonInvalidClientCertificate},
};

// The first value of the header, or the empty range.
UTextRange<UTF8> FirstValue(const HTTPHeaderMap& headers, const char* name) {
  // A missing header and an empty first value both give an empty range. The range points into the
  // map, which must outlive it.
  const HTTPHeaderMap::Values* values = headers.Find(UTextRange<UTF8>(name));
  if (values == nullptr || values->empty()) return UTextRange<UTF8>();
  return values->front().Text();
}

CopiedUString<UTF8> Expand(const char* format, const UTextRange<UTF8>& argument) {
  const UTextRange<UTF8> arguments[] = {argument};
  return ExpandFormatString(FormatString(format), arguments);
}

CopiedUString<UTF8> ExpandPlain(const char* format) {
  return ExpandFormatString(FormatString(format), std::span<const UTextRange<UTF8>>());
}

void ReadAnswerHeaders(const HTTPResponse& response, LogonResult& result) {
  const UTextRange<UTF8> principal = FirstValue(response.headers, "PrincipalName");
  // FirstValue cannot tell a missing header from an empty one, so Find decides: a PrincipalName
  // that is present but empty still goes to the ServicePrincipalName constructor.
  if (response.headers.Find(UTextRange<UTF8>("PrincipalName")) != nullptr) {
    result.principal = std::make_unique<ServicePrincipalName>(principal);
  }
  const UTextRange<UTF8> authenticate = FirstValue(response.headers, "WWW-Authenticate");
  const UTextRange<UTF8> kerberos("Kerberos ");
  // The blank is part of the match, so "Kerberos YWJj" gives the token "YWJj", while a bare
  // "Kerberos" leaves the challenge unset. Only the first WWW-Authenticate value is looked at.
  if (authenticate.StartsWith(kerberos)) {
    result.challenge = AuthorizationValue(
        UTextRange<UTF8>("Kerberos"),
        UTextRange<UTF8>(authenticate.begin() + kerberos.Length(), authenticate.end()), false);
  }
}

// The session of a "SessionToken" answer: its Base64 decoded. A value with a
// byte outside the Base64 alphabet, '=' and blanks, or one that decodes to
// nothing, names no session (the lenient decoder would skip such bytes and
// keep what is left): InvalidSessionToken, as for a token over 128 bytes.
std::unique_ptr<SessionToken> DecodeSessionToken(const UTextRange<UTF8>& value) {
  for (const char c : value) {
    const bool base64 = Ascii::Letters().Contains(c) || Ascii::Digits().Contains(c) || c == '+' ||
                        c == '/' || c == '=' || Ascii::Blanks().Contains(c);
    if (!base64) throw InvalidSessionToken();
  }
  const std::vector<std::uint8_t> decoded =
      Base64Decode(reinterpret_cast<const std::uint8_t*>(value.begin()),
                   reinterpret_cast<const std::uint8_t*>(value.end()));
  if (decoded.empty()) throw InvalidSessionToken();
  return std::make_unique<SessionToken>(
      UTextRange<UTF8>(reinterpret_cast<const char*>(decoded.data()),
                       reinterpret_cast<const char*>(decoded.data() + decoded.size())));
}

void AcceptSession(const HTTPResponse& response, ServerDataSource& dataSource, bool replaceUser) {
  ServerConnectionParameters& parameters = dataSource.Parameters();
  const UTextRange<UTF8> token = FirstValue(response.headers, "SessionToken");
  if (!token.IsEmpty()) {
    // Decoded before anything is stored: a rejected token throws here and leaves the parameters as
    // they were.
    auto fresh = DecodeSessionToken(token);
    parameters.m_sessionToken = std::move(fresh);
    // The age is read only beside a token; without this header m_sessionMaxAge keeps its value.
    const UTextRange<UTF8> maxAge = FirstValue(response.headers, "SessionTokenMaxAge");
    if (!maxAge.IsEmpty()) {
      parameters.m_sessionMaxAge = static_cast<std::int64_t>(UnsignedNumeralValue64Or(maxAge, 0));
    }
  }
  const UTextRange<UTF8> user = FirstValue(response.headers, "User");
  // A name already set stays unless replaceUser is true, and an empty User header changes nothing.
  if (!user.IsEmpty() && (replaceUser || parameters.m_user.IsEmpty())) {
    parameters.m_user = CopiedUString<UTF8>(user);
  }
}

LogonOutcome RefusalOutcome(const UTextRange<UTF8>& body) {
  for (const Refusal& refusal : kRefusals) {
    if (body == UTextRange<UTF8>(refusal.body)) return refusal.outcome;
  }
  return kLogonFailed;
}

bool IsBearer(const AuthorizationValue* credentials) {
  return credentials != nullptr && credentials->Scheme().Text() == UTextRange<UTF8>("Bearer");
}

CopiedUString<UTF8> HostOf(const CopiedUString<UTF8>& serverURL) {
  try {
    return CopiedUString<UTF8>(URLInfo(serverURL).Host());
  } catch (...) {
    // TryLogon calls this while handling a curl error, where a second exception would escape to
    // its caller; a URL that cannot be split is shown whole instead.
    return serverURL;
  }
}

// The text of the exception being handled, as shown: up to its first NUL
// (a Windows error's text ends in one).
CopiedUString<UTF8> CurrentExceptionLine() {
  const CopiedUString<UTF8> text = CurrentExceptionText();
  // Without a NUL the search stops at the end and the whole text is kept.
  return CopiedUString<UTF8>(
      UTextRange<UTF8>(text.begin(), std::find(text.begin(), text.end(), '\0')));
}

std::string StdString(const CopiedUString<UTF8>& text) { return std::string(text.begin(), text.end()); }

// The debug line of an attempt that did not succeed: a refusal with the
// server's body, any other failure with its message alone.
void LogFailedAttempt(int status, const LogonResult& result) {
  if (status == 200 && result.message.IsEmpty()) return;  // a 200 answer logs nothing
  if (status == 401) {
    OXL_LOG(UTextRange<UTF8>("debug")) << "TryLogon did not succeed\n\t" << StdString(result.body)
                                       << " : " << StdString(result.message);
  } else {
    OXL_LOG(UTextRange<UTF8>("debug")) << "TryLogon did not succeed\n\t" << StdString(result.message);
  }
}

}  // namespace

LogonResult TryLogon(ServerDataSource& dataSource, const UTextRange<UTF8>& path,
                     const AuthorizationValue* credentials, bool withDatabaseVersion,
                     bool replaceUser) {
  LogonResult result(kLogonFailed);
  // Stays 0 until GetHTTP has returned, so in the handlers and in LogFailedAttempt 0 means that no
  // complete response was received.
  int status = 0;
  try {
    URLBuilder builder(dataSource.Parameters().m_serverURL);
    builder.SetPath(path);
    const CopiedUString<UTF8> url(builder.Text());
    HTTPHeaderMap headers =
        withDatabaseVersion ? dataSource.APIRequestHeaders() : dataSource.BaseRequestHeaders();
    // Declared outside the if because credentials may point to it, and IsBearer reads through that
    // pointer after the response is in. Credentials given by the caller take precedence over the
    // stored token.
    AuthorizationValue bearer;
    if (credentials == nullptr && dataSource.Parameters().m_bearerToken != nullptr) {
      bearer = AuthorizationValue(UTextRange<UTF8>("Bearer"),
                                  dataSource.Parameters().m_bearerToken->token.Text(), false);
      credentials = &bearer;
    }
    if (credentials != nullptr) {
      headers.Add(UTextRange<UTF8>("Authorization"), credentials->HeaderValue().Text());
    }
    HTTPResponse response;
    {
      // The request's settings and the sender's tunables from the one view
      // of the hives that RequestSettings checks.
      const win32::RegistryReadBatch view{win32::RegistryReadBatch::Fixed{}};
      const std::unique_ptr<HTTPRequestSettings> settings = dataSource.RequestSettings();
      HTTPResponseMaker maker(response);
      // GetHTTP with a maker accepts any status; GetHTTP200 would throw on a 401 and lose the
      // headers and body that are needed below.
      GetHTTP(url, maker, *settings, headers);
    }
    status = response.statusCode;
    result.connectedAddress = response.connectedAddress;
    // The headers first: an answer refused for one of them (a principal
    // name that cannot be split) is named by that failure, not by its body.
    ReadAnswerHeaders(response, result);
    result.body = response.body;
    if (status == 200) {
      // A Kerberos login also needs the server's own token in return: a 200 to Kerberos
      // credentials counts as success only if ReadAnswerHeaders found a challenge. Bearer tokens
      // and logins without credentials need none.
      const bool kerberosUnanswered = credentials != nullptr && !IsBearer(credentials) &&
                                      result.challenge.Scheme().IsEmpty();
      result.outcome = kerberosUnanswered ? kLogonFailed : kLogonSucceeded;
      AcceptSession(response, dataSource, replaceUser);
    } else if (status == 401) {
      result.outcome = RefusalOutcome(result.body.Text());
      // The message depends only on how the login was tried; the server's more exact reason is in
      // the outcome.
      if (IsBearer(credentials)) {
        result.message = ExpandPlain("Invalid Token");
      } else if (credentials == nullptr && !dataSource.Parameters().m_windowsAuthentication) {
        result.message = ExpandPlain("Incorrect username or password");
      } else {
        result.message = ExpandPlain("Could not authenticate with your Windows session credentials");
      }
    } else {
      CopiedUString<UTF8> error = ServerErrorMessage(result.body.Text());
      // With no error text in the body the status stands in for it: a 503 then reads "Server
      // error: HTTP status 503".
      if (error.IsEmpty()) {
        error = Expand("HTTP status {number}", UnsignedDecimalText(static_cast<std::uint32_t>(status)).Text());
      }
      // The server's text reaches the user's terminal: its controls are shown, not obeyed.
      result.message = Expand("Server error: {message}",
                              EscapeControlCharactersInText(error.Text()).Text());
    }
  } catch (const curl::Error& error) {
    // A proxy's certificate is no question of the server's trust.
    if (error.TransferCode() == 60 && !error.AtProxy()) {
      result.message = Expand(
          "SSL Error (60): Root server SSL certificate not valid for the host \"{hostname}\".",
          HostOf(dataSource.Parameters().m_serverURL).Text());
      result.outcome = kLogonCertificateNotTrusted;
    } else if (error.TransferCode() == 77 && !error.AtProxy()) {
      result.message = ExpandPlain("SSL Error (77): Invalid or corrupt cached SSL certificate.");
      result.outcome = kLogonCertificateNotTrusted;
    } else {
      // A 60 or 77 that came from a proxy ends here too, and the outcome stays kLogonFailed.
      result.message = Expand("Failed to connect to server: {error}",
                              EscapeControlCharactersInText(CurrentExceptionLine().Text()).Text());
    }
  } catch (...) {
    // A 200 whose session cannot be taken (a token over 128 bytes) is no
    // login: its body is no error document, so the exception's text shows.
    const bool accepted = status == 200;
    // The body is stored only after ReadAnswerHeaders, so an answer refused for its PrincipalName
    // has an empty body here and shows the exception's text.
    const CopiedUString<UTF8> error = !accepted && !result.body.IsEmpty()
                                          ? ServerErrorMessage(result.body.Text())
                                          : CurrentExceptionLine();
    result.message = Expand("Failed to connect to server: {error}",
                            EscapeControlCharactersInText(error.Text()).Text());
    // The outcome may already be kLogonSucceeded, since it is set before AcceptSession can throw.
    if (accepted) result.outcome = kLogonFailed;
  }
  LogFailedAttempt(status, result);
  return result;
}

LogonResult TryDefaultLogon(ServerDataSource& dataSource, const UTextRange<UTF8>& path,
                            bool withDatabaseVersion) {
  // Null credentials let TryLogon use the stored bearer token if there is one; otherwise the
  // request carries just the data source's own headers. The false keeps a user name that is
  // already set.
  return TryLogon(dataSource, path, nullptr, withDatabaseVersion, false);
}
