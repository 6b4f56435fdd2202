// Building trust in a server at login: what is prepared before the login
// request (a masthead given on the command line, trust the desktop console
// stored), and the operator's dialogue when the server's certificate is not
// trusted.
#pragma once

#include <functional>
#include <optional>

#include "base/strings/copied_ustring.h"
#include "base/strings/utext_range.h"
#include "server/logon.h"
#include "server/server_data_source.h"

// Stores the trust the login starts from.
// With a --masthead value: a missing file writes "Masthead file does not
// exist, attempting to continue." to standard error and nothing more is
// done; a file that is no verified masthead (kind mask 6) raises CLIError
// "Failed to load Masthead at the specified location." with exit code 7;
// a verified one is stored as the server's masthead.tkzp.
// Without: when the server has no stored masthead nor certificate, the
// desktop console's masthead for the same server is copied, else its
// certificate; neither is verified here (each handshake verifies).
// Read and write errors propagate.
void PrepareServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& masthead);

// Runs after a login failed on an untrusted certificate: fetches the
// certificate the server presents; one whose common name begins with
// "Quillon Server" gives outcome 5 with the VOQAdmin message. Without
// interactive or auto-trust, outcome 6. A refused certificate that was
// another server's (a redirect target's) ends the login with that server's
// refusal, and a certificate that a revocation list the program holds
// revokes (the offered or the kept masthead's among them) with the
// revocation: CLIError with exit code 4 for both, and nothing is asked or
// stored. Otherwise asks (when interactive)
// whether to trust the masthead that the server offers, for a server
// signing certificate the masthead vouches for (named by the organization
// of the signature's site certificate), or else the certificate itself; a
// line before the question says so when a masthead or a certificate is
// kept for the server already (a kept masthead that does not read named as
// that, and one that refused a certificate of its own site only for its
// dates saying so, as the question's reason does), and whether a yes
// replaces it; a masthead offered but given up for time is said before
// the certificate question. "no" gives
// outcome 6, "yes" stores it and the login is tried once more, whose result
// is returned. An offered body that is no signed message at all counts as
// no masthead. Fetch, verification and storing errors propagate.
LogonResult ConfirmServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& errorText,
                               bool interactive, bool autoTrust);
// The same, "yes" followed by logInAgain in place of the default login:
// a login whose requests carry credentials of their own (a Kerberos token)
// makes them again rather than falling back to the data source's user.
LogonResult ConfirmServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& errorText,
                               bool interactive, bool autoTrust,
                               const std::function<LogonResult()>& logInAgain);

// The server's masthead text, downloaded without any check of its
// certificate; none on any failure. givenUp, when given, is set to whether
// the download failed for its time limit.
std::optional<CopiedUString<UTF8>> TryDownloadMasthead(ServerDataSource& dataSource,
                                                       bool* givenUp = nullptr);
