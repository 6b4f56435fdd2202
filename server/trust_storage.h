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
// trust directory when missing. The file is replaced through the platform's
// whole-file writer, as the program's other files are, whether or not the
// caller asks for a write through a temporary file (useTemporaryFile): that
// writer always writes one beside the target and renames it into place, so
// a failure leaves the old masthead.tkzp untouched, and a temporary file
// that a killed run left is removed by the next store. The errors
// propagate.
void StoreTrustedMasthead(const UTextRange<UTF8>& text, const ServerDataSource& dataSource,
                          bool useTemporaryFile);
