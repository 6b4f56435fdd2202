// The trust a server's certificate gets from what is stored for it: one
// directory per server below the data directory, and the data source's
// check of the certificate in each TLS handshake. Both go by the server's
// connection parameters, which the data source holds.
#pragma once

#include <openssl/types.h>

#include "base/files/file_location.h"
#include "base/strings/copied_ustring.h"
#include "base/strings/file_name.h"
#include "server/server_connection_parameters.h"

struct Masthead;

// A copy of the text with each of the double quote and * / : < > ? \ |
// replaced by the replacement byte; every other byte kept.
CopiedUString<UTF8> ReplaceFileNameCharacters(const UTextRange<UTF8>& text, char replacement);

// The host of the server URL as typed (it names the trust directory), but
// an IPv4 address in the form libcurl connects to (ConnectedHost:
// "127.0.0.010" is 127.0.0.8), or the whole URL when it has no authority.
// Certificates are checked against its ASCII form (ASCIIHostName).
CopiedUString<UTF8> ServerHostOf(const ServerConnectionParameters& parameters);
// The same for a server URL.
CopiedUString<UTF8> ServerHostOf(const UTextRange<UTF8>& serverURL);

// The name of a server's trust directory for its host (ServerHostOf): the
// host in ASCII lower case, the characters a file name cannot hold replaced
// by '_'. IllegalFileName for an empty host or one that can be no file name
// (a control character, too long); IllegalFileNameReserved for "." and "..".
FileName ServerTrustFolderName(const UTextRange<UTF8>& host);

// The server's trust directory: the trust base joined with
// ServerTrustFolderName of its host, which throws as said there.
// RequirementFailure without a trust base.
FileLocation ServerTrustLocation(const ServerConnectionParameters& parameters);
// Its "CustomSSLCertificate.crt" and "masthead.tkzp".
FileLocation ServerCustomCertificateLocation(const ServerConnectionParameters& parameters);
FileLocation ServerMastheadLocation(const ServerConnectionParameters& parameters);

// Throws UnsafeFileError unless the server's trust directory and the trust
// files kept in it (its custom certificate, masthead, and the folder
// CustomSSLCertificates with every entry in it, a link with what it leads
// to) are the user's own places below the trust base
// (WindowsPlatform::RequireOwnPlace; the trust files themselves may be
// root's as well, WindowsPlatform::RequireTrustedPlace), so that no trust
// another user put there is read. Nothing to judge without a trust base or a host.
void RequireOwnTrustPlaces(const ServerConnectionParameters& parameters);

// The site certificate through which a verified action-site masthead
// vouches for a server signing certificate: the leaf chains to the root,
// registrar and site certificate of its accepted signatures, judged at the
// TLS security level for a TLS server as test 2 below judges it, every
// certificate of that chain within its dates (only the masthead's own
// signature lets its signers be outside them: a TLS server's chain outside
// them would leave an old key trusted for ever), and no revocation list
// revokes the chain. The result is the signers' site
// certificate that the chain passes through (else the first signer's),
// borrowed from the masthead's verifier. Throws X509VerifyGenericError (an
// X509VerifyError<N>) when the chain fails and CertificateRevoked when it
// is revoked.
X509* MastheadSiteVouchingFor(X509* leaf, const Masthead& masthead, int securityLevel);

// The check of the verification callback that every data source installs
// (m_verifyCallback, with the data source as context), with the data
// source's parameters as they are at the handshake; true accepts the
// server's certificate. The tests, in order, the first that accepts ends:
//  1. the server's stored CustomSSLCertificate.crt carries the leaf's public
//     key (a renewed certificate with the same key stays accepted); a file
//     that is no certificate raises, and so does (CertificateRevoked) a
//     revocation list the program holds that revokes the leaf, the lists of
//     the masthead test 2 reads loaded first;
//  2. only for a server signing certificate: the server's masthead.tkzp, else
//     ActionSite.tkzp of the program directory, when either exists, is read
//     with its signature verified (an action-site masthead), and the leaf
//     must chain to the root, registrar and site certificate of its accepted
//     signatures, unrevoked, every certificate of that chain within its
//     validity (only the masthead's own signature allows its signers to be
//     outside their dates); a masthead or chain that fails raises;
//  3. the system trusts the leaf for the server's host, with the chain the
//     server sent as intermediates;
//  4. not for a server signing certificate: the parameters' extra trusted
//     certificate, alone in a store, verifies the leaf;
//  5. the certificates of the trust directory's CustomSSLCertificates (the
//     first of each file; a file without one is skipped) and the
//     parameters' custom trust certificate verify the leaf with the chain
//     the server sent, every certificate of it within its validity, and no
//     revocation list revokes the chain; one of them that is the leaf itself
//     stands for the server alone, self-signed or not, whatever its key
//     usage, within its validity, unless a list its issuer signed revokes
//     it; the directory is made when missing.
// Tests 4 and 5 accept a chain only when the leaf names the server's host,
// as test 3 requires (its common name only when it has no subject
// alternative name at all), unless the chain's anchor is the leaf itself (a
// pinned certificate); a failure in them only means no. Tests 2 to 5
// judge the chain as libssl's check of the connection would: at the
// connection's TLS security level (TLSSecurityLevel: a key or signature
// digest the level forbids fails) and, as test 3 does, for the purpose of a
// TLS server (a leaf whose key usage or extended key usage does not allow
// one fails). Test 1 is the operator's own decision and compares keys only,
// until a revocation list withdraws it.
bool VerifyServerCertificate(X509_STORE_CTX* storeContext,
                             const ServerConnectionParameters& parameters);
