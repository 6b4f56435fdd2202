// Storing the trust the operator gives a server, in its trust directory
// (ServerDataSource::TrustLocation). Both files are the program's own: made
// readable and writable by the owner alone, in a directory made for the
// owner alone, and replaced in one step, so that a failure leaves an old
// file whole.
#pragma once

#include <openssl/types.h>

#include "base/strings/utext_range.h"

class ServerDataSource;

// Writes the certificate, as PEM text, to the server's
// CustomSSLCertificate.crt, creating the trust directory when missing.
// Directory, PEM and file errors propagate.
void StoreTrustedCertificate(X509* certificate, const ServerDataSource& dataSource);

// Writes the masthead text to the server's masthead.tkzp, creating the
// trust directory when missing. With useTemporaryFile the text is written
// to a TemporaryFile inside the trust directory (name prefix "quillon") and
// moved over the target; without it, the file is replaced through the
// platform's whole-file writer. Either way a failure leaves no temporary
// file and the old masthead.tkzp untouched; the errors propagate.
void StoreTrustedMasthead(const UTextRange<UTF8>& text, const ServerDataSource& dataSource,
                          bool useTemporaryFile);
