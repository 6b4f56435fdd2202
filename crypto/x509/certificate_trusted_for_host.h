// Whether the system trusts a server's certificate for a host name: the
// system's own judgement, one of the ways a server's certificate is
// accepted.
#pragma once

#include <openssl/x509.h>

#include "base/strings/utext_range.h"

namespace Windows {

// The leaf is verified against the system's CA store (OpenSSL's default
// verify paths, which honour SSL_CERT_FILE and SSL_CERT_DIR) for the TLS
// server purpose, with the host checked as a DNS name or, when it is an IP
// address (an IPv6 one in brackets or not), as an address. The certificates
// the server presented (null for none; the leaf may be among them) serve as
// untrusted intermediates, as a browser's or curl's check uses them: a
// server that sends its intermediate under a root of the store is trusted,
// one that leaves it out is not. The chain is held to the TLS security
// level given, the level of the connection it came over: a key or a
// signature digest the level forbids fails it, as in libssl's own check.
// True when it verifies; every failure is
// false, but for a certificate file or folder of the store that could not be
// opened or read for want of descriptors or memory: that raises
// ResourceShortage naming it (an absent or unreadable one adds nothing).
// Throws also when OpenSSL cannot make the store or context (out of memory).
bool IsCertificateTrustedForHost(X509* certificate, STACK_OF(X509) * presented,
                                 const UTextRange<UTF8>& host, int securityLevel);

}  // namespace Windows
