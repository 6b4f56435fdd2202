#include "cli/server_trust_dialogue.h"

void PrepareServerTrust(ServerDataSource& dataSource, const UTextRange<UTF8>&) {
  // Where stored trust would be looked for; a host that names no trust
  // directory (an empty one) fails here, before anything is sent.
  dataSource.TrustLocation();
}

LogonResult ConfirmServerTrust(ServerDataSource&, const UTextRange<UTF8>&, bool, bool) {
  return LogonResult(kLogonCertificateNotTrusted);
}
