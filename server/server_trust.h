// The trust a server's certificate gets from what is stored for it: one
// directory per server below the data directory, and the data source's
// check of the certificate in each TLS handshake.
#pragma once

#include <openssl/types.h>

#include "base/strings/copied_ustring.h"

class ServerDataSource;

// A copy of the text with each of the double quote and * / : < > ? \ |
// replaced by the replacement byte; every other byte kept.
CopiedUString<UTF8> ReplaceFileNameCharacters(const UTextRange<UTF8>& text, char replacement);

// The verification callback that every data source installs
// (m_verifyCallback, with the data source as context); true accepts the
// server's certificate. The tests, in order, the first that accepts ends:
//  1. the server's stored CustomSSLCertificate.crt carries the leaf's public
//     key (a renewed certificate with the same key stays accepted); a file
//     that is no certificate raises;
//  2. the stored masthead vouches for a server signing certificate (stand-in:
//     never accepts);
//  3. the system trusts the leaf for the server's host;
//  4. the extra trusted certificate, 5. the custom certificates directory
//     (stand-ins: never accept).
bool VerifyServerCertificate(X509_STORE_CTX* storeContext, ServerDataSource& dataSource);
