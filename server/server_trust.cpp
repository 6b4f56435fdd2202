#include "server/server_trust.h"

#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <string>

#include "base/errors/current_exception_text.h"
#include "base/errors/resource_shortage.h"
#include "base/files/directory_creation.h"
#include "base/files/file_io_error.h"
#include "base/files/file_item.h"
#include "base/files/file_loop.h"
#include "base/files/own_place.h"
#include "base/files/program_directory.h"
#include "base/files/program_place.h"
#include "base/log/log_message.h"
#include "base/log/requirement_failure.h"
#include "base/strings/byte_set.h"
#include "base/strings/file_name.h"
#include "crypto/openssl/bio.h"
#include "crypto/setup/tls_security_level.h"
#include "crypto/x509/certificate_host_name.h"
#include "crypto/x509/certificate_trusted_for_host.h"
#include "crypto/verify/crl_set.h"
#include "crypto/masthead/masthead.h"
#include "crypto/masthead/masthead_kind_mask.h"
#include "crypto/masthead/masthead_reader.h"
#include "crypto/x509/site_certificate_fields.h"
#include "crypto/x509/site_chain_levels.h"
#include "crypto/x509/x509_certificate.h"
#include "crypto/x509/x509_stack.h"
#include "crypto/x509/x509_store.h"
#include "crypto/verify/x509_store_context.h"
#include "http/connected_host.h"
#include "url/ascii_host_name.h"
#include "url/url_info.h"
#include "crypto/openssl/openssl_error.h"

namespace {

// The bytes a file name may not hold, made once.
const ByteSet& FileNameCharacters() {
  static const ByteSet set("\"*/:<>?\\|");
  return set;
}

std::string Text(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// The masthead a server signing certificate is checked against: the
// server's own, else the program directory's; none when neither exists
// (or the program's folder is unknown).
bool FindMasthead(const ServerConnectionParameters& parameters, FileLocation& masthead) {
  masthead = ServerMastheadLocation(parameters);
  if (masthead.Exists()) return true;
  FileLocation programDirectory;
  if (!WindowsPlatform::FindProgramDirectory(programDirectory)) return false;
  masthead = programDirectory.Join(UTextRange<UTF8>("ActionSite.tkzp"));
  // Only one that nobody but root or the user may have put there.
  const std::string path(masthead.TextRange().begin(), masthead.TextRange().end());
  return WindowsPlatform::MayUseFileBesideProgram(path) && masthead.Exists();
}

// Reads and verifies the masthead file as an action-site masthead. A file
// not opened for want of descriptors or memory is no answer either way: it
// raises ResourceShortage; every other failure propagates as it is.
void ReadKeptMasthead(Masthead& masthead, const FileLocation& file) {
  try {
    ReadMastheadFromFile(masthead, file, MastheadKind::kActionSite | MastheadKind::kActionSiteToo);
  } catch (const FileIOError& error) {
    if (!IsResourceShortageCode(error.Code())) throw;
    CopiedUString<UTF8> quoted(UTextRange<UTF8>("\""));
    quoted += file.TextRange();
    quoted += UTextRange<UTF8>("\"");
    throw ResourceShortage(quoted.Text(), error.Code());
  }
}

// Reads the masthead kept for the server (FindMasthead), so that the
// revocation lists its verified signatures carry are in the process's set,
// as they are once any handshake has read it. A masthead that does not read
// or verify brings no list; one not opened for want of descriptors or
// memory raises.
void LoadKeptMastheadLists(const ServerConnectionParameters& parameters) {
  FileLocation file;
  if (!FindMasthead(parameters, file)) return;
  try {
    Masthead masthead;
    ReadKeptMasthead(masthead, file);
  } catch (const ResourceShortage&) {
    throw;
  } catch (...) {
  }
}

// Test 1: the stored certificate the operator accepted, compared by key.
// The decision holds until a revocation list the program holds (the kept
// masthead's among them) revokes the certificate the server presents: then
// CertificateRevoked.
bool AcceptedCertificateMatches(X509* leaf, const ServerConnectionParameters& parameters) {
  const FileLocation stored = ServerCustomCertificateLocation(parameters);
  if (!stored.Exists()) return false;
  OpenSSL::BIOPtr bio;
  OpenSSL::OpenFileBIOForReading(bio, stored);
  OpenSSL::X509Ptr certificate;
  OpenSSL::PEMReadX509(certificate, bio.Get());
  if (!OpenSSL::SamePublicKey(certificate.Get(), leaf)) return false;
  LoadKeptMastheadLists(parameters);
  if (CRLSet::Instance().IsAnchorRevoked(leaf)) throw CertificateRevoked();
  return true;
}

// A chain check of the program's own judges the server as libssl's check
// of the connection would: at the connection's security level, for the
// purpose of a TLS server (a leaf whose key usage or extended key usage
// does not allow a TLS server fails, as do CAs whose extended key usage
// does not).
void JudgeAsTLSServer(X509StoreContext& context, int securityLevel) {
  OpenSSL::SetChainSecurityLevel(context.Get(), securityLevel);
  if (X509_STORE_CTX_set_purpose(context.Get(), X509_PURPOSE_SSL_SERVER) != 1) {
    throw OpenSSLError();
  }
}

// Test 2: the stored masthead (or the program directory's) vouches for a
// server signing certificate (MastheadSiteVouchingFor). A masthead that does
// not verify, a chain that fails and a revoked certificate raise.
bool StoredMastheadVouches(X509* leaf, const ServerConnectionParameters& parameters,
                           int securityLevel) {
  if (!SiteCertificate::IsServerSigningCertificate(leaf)) return false;
  FileLocation file;
  if (!FindMasthead(parameters, file)) return false;
  Masthead masthead;
  ReadKeptMasthead(masthead, file);
  MastheadSiteVouchingFor(leaf, masthead, securityLevel);
  return true;
}

// The server's host as certificates name it (RFC 6125): in its ASCII form.
// A host without one stays as it is, and no certificate names it.
CopiedUString<UTF8> CertificateHostName(const ServerConnectionParameters& parameters) {
  CopiedUString<UTF8> host = ServerHostOf(parameters);
  try {
    return ASCIIHostName(host.Text());
  } catch (const HostNameNotConvertible&) {
    return host;
  }
}

// Whether a verified chain may stand for the server: a chain anchored at the
// leaf itself (a pinned self-signed certificate) stands for whatever server
// presents it; any other must name the server's host, as the system's check
// of test 3 does.
bool ChainFitsHost(X509_STORE_CTX* verified, X509* leaf,
                   const ServerConnectionParameters& parameters) {
  const STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(verified);
  const int length = chain == nullptr ? 0 : sk_X509_num(chain);
  if (length > 0 && X509_cmp(sk_X509_value(chain, length - 1), leaf) == 0) return true;
  return OpenSSL::CertificateNamesHost(leaf, CertificateHostName(parameters).Text());
}

// Test 4: the parameters' extra trusted certificate, the only certificate of
// a store of its own. Any failure only means no.
bool ExtraTrustedCertificateAccepts(X509* leaf, const ServerConnectionParameters& parameters,
                                    int securityLevel) {
  X509* extra = parameters.m_extraTrustedCertificate;
  if (extra == nullptr || SiteCertificate::IsServerSigningCertificate(leaf)) return false;
  try {
    OpenSSL::X509StorePtr store;
    OpenSSL::NewX509Store(store);
    OpenSSL::AddToX509Store(store.Get(), extra);
    OpenSSL::X509StackPtr untrusted;
    OpenSSL::CreateX509Stack(untrusted);
    OpenSSL::PushX509(untrusted, leaf);
    X509StoreContext context(store.Get(), leaf, untrusted.Get());
    JudgeAsTLSServer(context, securityLevel);
    context.Verify();
    return ChainFitsHost(context.Get(), leaf, parameters);
  } catch (...) {
    return false;
  }
}

// Adds the first certificate of every regular file of the directory (not
// of its subdirectories; a symbolic link counts as what it leads to), in the
// order of the scan. A file that yields no PEM certificate (a README, an
// empty file, a DER one, one that cannot be read) is skipped: the folder's
// other certificates still count. Entries that are no regular file are not
// opened at all: opening a FIFO would wait for a writer for ever.
void AddDirectoryCertificates(X509_STORE* store, const FileLocation& directory) {
  FileLoop loop(directory, UTextRange<UTF8>(""), false);
  while (loop.IsInitialized() && loop.HasMore()) {
    const FileItem& item = loop.Current();
    if (item.IsRegularFile()) {
      OpenSSL::X509Ptr certificate;
      try {
        OpenSSL::ReadPEMCertificateFile(certificate, item.Location());
      } catch (const OpenSSLError&) {
        certificate.Reset();
      }
      if (certificate) OpenSSL::AddToX509StoreUnlessPresent(store, certificate.Get());
    }
    loop.Next();
  }
}

// Whether the store holds the certificate itself (an equal one).
bool StoreHolds(X509_STORE* store, X509* certificate) {
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509* held = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
    if (held != nullptr && X509_cmp(held, certificate) == 0) return true;
  }
  return false;
}

// A stored certificate that is the leaf itself stands for the server on its
// own, self-signed or issued by a CA the folder does not hold: it is its
// own trust anchor (a partial chain), judged within its validity, as a TLS
// server at the connection's level, and against the revocation lists. No
// certificate-signing key usage is asked of it, since it issues nothing
// here. Being its own anchor, it has no issuer in its chain: it is looked
// up in the lists of the signers that issued it (CRLSet::IsAnchorRevoked),
// so that a leaf its CA's list revokes stays refused beside that CA. A
// failure raises.
void VerifyStoredLeaf(X509* leaf, int securityLevel) {
  OpenSSL::X509StorePtr store;
  OpenSSL::NewX509Store(store);
  OpenSSL::AddToX509Store(store.Get(), leaf);
  X509StoreContext context(store.Get(), leaf, nullptr);
  JudgeAsTLSServer(context, securityLevel);
  X509_STORE_CTX_set_flags(context.Get(), X509_V_FLAG_PARTIAL_CHAIN);
  context.Verify();
  if (CRLSet::Instance().IsAnchorRevoked(leaf)) throw CertificateRevoked();
}

// Test 5: the certificates of the server's CustomSSLCertificates directory
// and the parameters' custom trust certificate, with the chain the server
// sent, each certificate within its validity, and the revocation lists; a
// certificate there that is the leaf itself stands for the server alone
// (VerifyStoredLeaf), whatever host it names. Any
// failure only means no, but for a certificate not opened for want of
// descriptors or memory; a missing directory is made for the operator to
// fill.
bool CustomCertificatesAccept(X509_STORE_CTX* storeContext,
                              const ServerConnectionParameters& parameters, int securityLevel) {
  X509* leaf = X509_STORE_CTX_get0_cert(storeContext);
  const FileLocation directory =
      ServerTrustLocation(parameters).Join(UTextRange<UTF8>("CustomSSLCertificates"));
  bool missing = true;
  bool accepted = false;
  try {
    OpenSSL::X509StorePtr store;
    OpenSSL::NewX509Store(store);
    FileItem item;
    if (item.Lookup(directory)) {
      missing = false;
      if (item.IsDirectory()) AddDirectoryCertificates(store.Get(), directory);
    }
    X509* custom = parameters.m_customTrustCertificate;
    if (custom != nullptr) OpenSSL::AddToX509StoreUnlessPresent(store.Get(), custom);
    if (StoreHolds(store.Get(), leaf)) {
      VerifyStoredLeaf(leaf, securityLevel);
      accepted = true;
    } else {
      // OpenSSL's own checks, validity included for every certificate of
      // the chain and the anchor: the expiry a masthead's signers are
      // allowed has no place for a TLS server, whose old key would then be
      // trusted for ever. Only a root anchors the chain: a CA of the folder
      // that is not self-signed is no anchor without its own issuer.
      X509StoreContext context(store.Get(), leaf, X509_STORE_CTX_get0_untrusted(storeContext));
      JudgeAsTLSServer(context, securityLevel);
      context.Verify();
      CRLSet::CheckChain(X509_STORE_CTX_get0_chain(context.Get()), CRLSet::Instance());
      accepted = ChainFitsHost(context.Get(), leaf, parameters);
    }
  } catch (const ResourceShortage&) {
    throw;  // not an answer: the certificates could not be loaded
  } catch (...) {
    accepted = false;
  }
  if (missing) {
    try {
      WindowsPlatform::CreateNewDirectory(directory, SecurityAttributesRef::OwnerOnly());
    } catch (...) {
      OXL_LOG(UTextRange<UTF8>("debug")) << "Error in creating " << Text(directory.TextRange())
                                         << " directory: " << Text(CurrentExceptionText().Text());
    }
  }
  return accepted;
}

// The folder of further trusted certificates and every entry in it, each as
// one of the program's own places (an entry that is a link with the file it
// leads to; a file may be root's too): a certificate another user put there,
// or could put there, would vouch for any server.
void RequireOwnCustomCertificates(const ServerConnectionParameters& parameters) {
  const FileLocation& base = *parameters.m_trustLocationBase;
  const FileLocation directory =
      ServerTrustLocation(parameters).Join(UTextRange<UTF8>("CustomSSLCertificates"));
  WindowsPlatform::RequireOwnPlace(directory, base);
  FileLoop loop(directory, UTextRange<UTF8>(""), false);
  while (loop.IsInitialized() && loop.HasMore()) {
    WindowsPlatform::RequireTrustedPlace(loop.Current().Location(), base);
    loop.Next();
  }
}

}  // namespace

X509* MastheadSiteVouchingFor(X509* leaf, const Masthead& masthead, int securityLevel) {
  OpenSSL::X509StorePtr store;
  OpenSSL::NewX509Store(store);
  OpenSSL::X509StackPtr untrusted;
  OpenSSL::CreateX509Stack(untrusted);
  OpenSSL::PushX509(untrusted, leaf);
  for (const OpenSSL::X509StackPtr& chain : masthead.verifier.AcceptedChains()) {
    for (X509* level :
         {SiteCertificate::RootOf(chain.Get()), SiteCertificate::RegistrarOf(chain.Get()),
          SiteCertificate::SiteCertificateOf(chain.Get())}) {
      if (level == nullptr) continue;
      OpenSSL::AddToX509StoreUnlessPresent(store.Get(), level);
      OpenSSL::PushX509(untrusted, level);
    }
  }
  X509StoreContext context(store.Get(), leaf, untrusted.Get());
  JudgeAsTLSServer(context, securityLevel);
  context.Verify();
  const STACK_OF(X509)* verified = X509_STORE_CTX_get0_chain(context.Get());
  CRLSet::CheckChain(verified, CRLSet::Instance());
  // The signers' site certificate that the verified chain passes through,
  // else (a leaf issued higher up) the first signer's.
  X509* first = nullptr;
  for (const OpenSSL::X509StackPtr& chain : masthead.verifier.AcceptedChains()) {
    X509* site = SiteCertificate::SiteCertificateOf(chain.Get());
    if (site == nullptr) continue;
    if (first == nullptr) first = site;
    for (int i = 1; i < sk_X509_num(verified); ++i) {
      if (X509_cmp(sk_X509_value(verified, i), site) == 0) return site;
    }
  }
  return first;
}

CopiedUString<UTF8> ReplaceFileNameCharacters(const UTextRange<UTF8>& text, char replacement) {
  CopiedUString<UTF8> result(text);
  const ByteSet& replaced = FileNameCharacters();
  for (char& byte : result) {
    if (replaced.Contains(static_cast<std::uint8_t>(byte))) byte = replacement;
  }
  return result;
}

CopiedUString<UTF8> ServerHostOf(const UTextRange<UTF8>& serverURL) {
  const URLInfo url(serverURL);
  if (url.HasAuthority()) return ConnectedHost(url.Host());
  return CopiedUString<UTF8>(serverURL);
}

CopiedUString<UTF8> ServerHostOf(const ServerConnectionParameters& parameters) {
  return ServerHostOf(parameters.m_serverURL.Text());
}

FileName ServerTrustFolderName(const UTextRange<UTF8>& host) {
  // One directory per server whatever the spelling of its host: ASCII lower
  // case, and an empty host is no name at all (it would be the data
  // directory itself).
  CopiedUString<UTF8> name(host);
  for (char& byte : name) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  if (name.IsEmpty()) throw IllegalFileName();
  return FileName(ReplaceFileNameCharacters(name.Text(), '_').Text());
}

FileLocation ServerTrustLocation(const ServerConnectionParameters& parameters) {
  if (!parameters.m_trustLocationBase) {
    RaiseRequirementFailure("ServerDataSource", 417, "m_trustLocationBase.IsNotNull()");
  }
  const FileName name = ServerTrustFolderName(ServerHostOf(parameters).Text());
  return parameters.m_trustLocationBase->Join(name.Text());
}

FileLocation ServerCustomCertificateLocation(const ServerConnectionParameters& parameters) {
  return ServerTrustLocation(parameters).Join(UTextRange<UTF8>("CustomSSLCertificate.crt"));
}

FileLocation ServerMastheadLocation(const ServerConnectionParameters& parameters) {
  return ServerTrustLocation(parameters).Join(UTextRange<UTF8>("masthead.tkzp"));
}

void RequireOwnTrustPlaces(const ServerConnectionParameters& parameters) {
  if (!parameters.m_trustLocationBase || ServerHostOf(parameters).IsEmpty()) return;
  const FileLocation& base = *parameters.m_trustLocationBase;
  // Files the program only reads as trust: an administrator's copy of
  // root's will do, when no one else may write it.
  WindowsPlatform::RequireTrustedPlace(ServerCustomCertificateLocation(parameters), base);
  WindowsPlatform::RequireTrustedPlace(ServerMastheadLocation(parameters), base);
  RequireOwnCustomCertificates(parameters);
}

bool VerifyServerCertificate(X509_STORE_CTX* storeContext,
                             const ServerConnectionParameters& parameters) {
  X509* leaf = X509_STORE_CTX_get0_cert(storeContext);
  // The operator's own decision, whatever the chain.
  if (AcceptedCertificateMatches(leaf, parameters)) return true;
  const int level = OpenSSL::TLSSecurityLevel(storeContext);
  if (StoredMastheadVouches(leaf, parameters, level)) return true;
  if (Windows::IsCertificateTrustedForHost(leaf, X509_STORE_CTX_get0_untrusted(storeContext),
                                           CertificateHostName(parameters).Text(), level)) {
    return true;
  }
  if (ExtraTrustedCertificateAccepts(leaf, parameters, level)) return true;
  return CustomCertificatesAccept(storeContext, parameters, level);
}
