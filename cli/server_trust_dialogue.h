// Building trust in a server at login: what is prepared before the login
// request (a masthead given on the command line, trust the desktop console
// stored), and the operator's dialogue when the server's certificate is not
// trusted.
#pragma once

#include "base/strings/utext_range.h"
#include "server/logon.h"
#include "server/server_data_source.h"

// Stores the trust the login starts from. Not built yet: only the
// server's trust directory is named (TrustLocation's errors pass out).
void PrepareServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& masthead);

// Asks the operator whether to trust the server and logs in again when the
// answer is yes. Not built yet: the certificate stays untrusted (outcome 6).
LogonResult ConfirmServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>& errorText,
                               bool interactive, bool autoTrust);
