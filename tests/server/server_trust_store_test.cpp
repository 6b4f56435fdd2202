// The server's trust store: the files the operator's trust is kept in and
// how they are replaced, the masthead download, and
// the verification callback's tests of the extra trusted certificate and
// the CustomSSLCertificates directory.
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/files/file_io_error.h"
#include "base/files/file_location.h"
#include "base/strings/file_name.h"
#include "crypto/masthead/masthead.h"
#include "crypto/masthead/masthead_kind_mask.h"
#include "crypto/masthead/masthead_reader.h"
#include "crypto/openssl/openssl_holders.h"
#include "crypto/x509/x509_certificate.h"
#include "crypto/x509/x509_stack.h"
#include "crypto/x509/x509_store.h"
#include "crypto/verify/crl_set.h"
#include "crypto/verify/x509_verify_errors.h"
#include "server/http_response_receiver.h"
#include "server/masthead_download.h"
#include "server/server_connection_parameters.h"
#include "server/server_data_source.h"
#include "server/server_trust.h"
#include "server/trust_storage.h"
#include "tests/http/sender_test_support.h"
#include "tests/http/test_server.h"
#include "tests/win32/registry_test_support.h"
#include "win32/fault_injection.h"

namespace {

UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }
std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

std::string TrustCertificate(const std::string& name) {
  return TestCertificateDirectory() + "/trust/" + name + ".pem";
}

OpenSSL::X509Ptr Load(const std::string& name) {
  OpenSSL::X509Ptr certificate;
  OpenSSL::ReadPEMCertificateFile(certificate, FileLocation(Text(TrustCertificate(name))));
  return certificate;
}

// A data directory of its own, a data source for a server in it, and a
// system store that trusts none of the test certificates.
class TrustStoreTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { SetUpCryptoForTests(); }
  void TearDown() override { win32::ClearFaults(); }

  std::unique_ptr<ServerDataSource> Source(const std::string& url = "https://127.0.0.1:52311") {
    return std::make_unique<ServerDataSource>(ServerConnectionParameters(
        Text(url), nullptr, std::make_unique<FileLocation>(Text(data_.Path()))));
  }
  std::string TrustDirectory(const std::string& host = "127.0.0.1") const {
    return data_.Path(host);
  }

  PrivateRegistry registry_;
  TempDirectory data_;
  ScopedEnvironment certFile_{"SSL_CERT_FILE",
                              (TestCertificateDirectory() + "/other-ca.pem").c_str()};
  ScopedEnvironment certDir_{"SSL_CERT_DIR", data_.Path().c_str()};
};

TEST_F(TrustStoreTest, StoredTrustFilesArePrivateAndReplaced) {
  auto source = Source();
  OpenSSL::X509Ptr first = Load("pinned");
  StoreTrustedCertificate(first.Get(), *source);
  const std::string certificate = TrustDirectory() + "/CustomSSLCertificate.crt";
  EXPECT_EQ(ModeOf(TrustDirectory()), 0700u);
  EXPECT_EQ(ModeOf(certificate), 0600u);
  EXPECT_EQ(ReadText(certificate), OpenSSL::X509ToPEM(first.Get()));

  OpenSSL::X509Ptr second = Load("new-key");
  StoreTrustedCertificate(second.Get(), *source);
  EXPECT_EQ(ReadText(certificate), OpenSSL::X509ToPEM(second.Get()));

  const std::string masthead = TrustDirectory() + "/masthead.tkzp";
  for (bool temporary : {false, true}) {
    const std::string text = temporary ? "through a temporary file" : "in one write";
    StoreTrustedMasthead(Text(text), *source, temporary);
    EXPECT_EQ(ReadText(masthead), text);
    EXPECT_EQ(ModeOf(masthead), 0600u);
    EXPECT_EQ(EntryNames(TrustDirectory()),
              (std::vector<std::string>{"CustomSSLCertificate.crt", "masthead.tkzp"}));
  }
}

// A write or a rename refused part-way: the old file stays whole and no
// temporary file is left; the error reaches the caller.
TEST_F(TrustStoreTest, AFailedWriteLeavesTheOldFileWhole) {
  auto source = Source();
  OpenSSL::X509Ptr old = Load("pinned");
  StoreTrustedCertificate(old.Get(), *source);
  StoreTrustedMasthead(Text("old masthead"), *source, false);
  const std::vector<std::string> before = EntryNames(TrustDirectory());
  OpenSSL::X509Ptr other = Load("new-key");

  const struct {
    const char* what;
    win32::FaultPoint point;
    int store;  // 0 certificate, 1 masthead, 2 masthead through a temporary file
  } cases[] = {
      {"certificate write", win32::FaultPoint::Write, 0},
      {"certificate rename", win32::FaultPoint::Rename, 0},
      {"masthead write", win32::FaultPoint::Write, 1},
      {"masthead rename", win32::FaultPoint::Rename, 1},
      {"temporary masthead write", win32::FaultPoint::Write, 2},
      {"temporary masthead rename", win32::FaultPoint::Rename, 2},
  };
  for (const auto& c : cases) {
    win32::InjectFault(c.point, ENOSPC);
    if (c.store == 0) {
      EXPECT_THROW(StoreTrustedCertificate(other.Get(), *source), FileIOError) << c.what;
    } else {
      EXPECT_THROW(StoreTrustedMasthead(Text("new masthead"), *source, c.store == 2), FileIOError)
          << c.what;
    }
    win32::ClearFaults();
    EXPECT_EQ(ReadText(TrustDirectory() + "/CustomSSLCertificate.crt"),
              OpenSSL::X509ToPEM(old.Get()))
        << c.what;
    EXPECT_EQ(ReadText(TrustDirectory() + "/masthead.tkzp"), "old masthead") << c.what;
    EXPECT_EQ(EntryNames(TrustDirectory()), before) << c.what;
  }
}

// Stores killed before their move, as by SIGKILL, leave their temporary
// file; each store, killed or not, takes what the one before left, whichever
// way either was asked to write, so one is left at most, and the masthead
// stays as it was until a store puts its own text in place.
TEST_F(TrustStoreTest, WhatKilledMastheadStoresLeftGoesWithTheNextStore) {
  auto source = Source();
  StoreTrustedMasthead(Text("old masthead"), *source, false);
  const std::string masthead = TrustDirectory() + "/masthead.tkzp";
  for (const bool killedWithTemporary : {true, false}) {
    const std::string before = ReadText(masthead);
    for (int kill = 0; kill < 3; ++kill) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        win32::InjectFaultAction(win32::FaultPoint::Rename, [] { ::raise(SIGKILL); });
        try {
          StoreTrustedMasthead(Text("killed masthead"), *source, killedWithTemporary);
        } catch (...) {
        }
        ::_exit(0);  // not killed: the test fails below
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    EXPECT_EQ(EntryNames(TrustDirectory()).size(), 2u) << "the last one's, and the masthead";
    EXPECT_EQ(ReadText(masthead), before);

    for (const bool storedWithTemporary : {true, false}) {
      const std::string text = storedWithTemporary ? "through a temporary file" : "in one write";
      StoreTrustedMasthead(Text(text), *source, storedWithTemporary);
      EXPECT_EQ(EntryNames(TrustDirectory()), std::vector<std::string>{"masthead.tkzp"});
      EXPECT_EQ(ReadText(masthead), text);
    }
  }
}

TEST_F(TrustStoreTest, StoringNeedsANamedTrustDirectory) {
  auto source = Source("https://:52311");
  OpenSSL::X509Ptr certificate = Load("pinned");
  EXPECT_THROW(StoreTrustedCertificate(certificate.Get(), *source), IllegalFileName);
  EXPECT_THROW(StoreTrustedMasthead(Text("m"), *source, true), IllegalFileName);
  EXPECT_TRUE(EntryNames(data_.Path()).empty());
}

// The store context that a handshake hands the callback: the leaf and the
// chain the server sent.
class Handshake {
 public:
  Handshake(X509* leaf, const std::vector<X509*>& sent) {
    OpenSSL::NewX509Store(store_);
    OpenSSL::CreateX509Stack(chain_);
    for (X509* certificate : sent) OpenSSL::PushX509(chain_, certificate);
    context_ = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context_, store_.Get(), leaf, chain_.Get());
  }
  ~Handshake() { X509_STORE_CTX_free(context_); }
  X509_STORE_CTX* Context() const { return context_; }

 private:
  OpenSSL::X509StorePtr store_;
  OpenSSL::X509StackPtr chain_;
  X509_STORE_CTX* context_;
};

class VerifyCallbackTest : public TrustStoreTest {
 protected:
  // What the callback answers for the leaf, sent alone, at the server.
  bool Accepts(const std::string& leafName, const std::string& url = kServer) {
    OpenSSL::X509Ptr leaf = Load(leafName);
    return AcceptsLeaf(leaf.Get(), url);
  }
  bool AcceptsLeaf(X509* leaf, const std::string& url = kServer) {
    auto source = Source(url);
    source->Parameters().m_extraTrustedCertificate = extra_.Get();
    source->Parameters().m_customTrustCertificate = custom_.Get();
    Handshake handshake(leaf, {leaf});
    return VerifyServerCertificate(handshake.Context(), source->Parameters());
  }
  std::string CustomDirectory(const std::string& url = kServer) {
    return Str(Source(url)->TrustLocation().TextRange()) + "/CustomSSLCertificates";
  }
  void AddCustom(const std::string& name, const std::string& url = kServer) {
    std::filesystem::create_directories(CustomDirectory(url));
    std::filesystem::copy_file(TrustCertificate(name), CustomDirectory(url) + "/" + name + ".pem",
                               std::filesystem::copy_options::overwrite_existing);
  }

  static constexpr const char* kServer = "https://127.0.0.1:52311";
  OpenSSL::X509Ptr extra_;
  OpenSSL::X509Ptr custom_;
};

// Each way of trusting one more certificate, given the anchor the leaf is
// to chain to (the test CA, or the pinned self-signed certificate): the
// host the leaf names decides, except for a leaf that is itself the anchor.
TEST_F(VerifyCallbackTest, ExtraAndCustomCertificatesCheckTheHost) {
  const struct {
    const char* leaf;
    const char* anchor;
    const char* url;
    bool accepted;
  } cases[] = {
      {"host", "ca", "https://127.0.0.1:52311", true},
      {"host", "ca", "https://localhost:52311", true},
      {"host", "ca", "https://[::1]:52311", true},
      {"host", "ca", "https://LocalHost:52311", true},  // DNS names compare ignoring case
      {"host", "ca", "https://127.0.0.2:52311", false},
      // A name's absolute form, with one final dot, is the name.
      {"host", "ca", "https://localhost.:52311", true},
      {"host", "ca", "https://LOCALHOST.:52311", true},
      {"host", "ca", "https://localhost..:52311", false},
      // The address libcurl connects to, whichever way it is written.
      {"host", "ca", "https://0x7f.1:52311", true},
      {"host", "ca", "https://2130706433:52311", true},
      {"host", "ca", "https://127.0.0.010:52311", false},  // 127.0.0.8
      // An IPv6 address with a zone: the address alone is checked.
      {"host", "ca", "https://[::1%25lo]:52311", true},
      {"host", "ca", "https://[::1%lo]:52311", true},
      {"other-host", "ca", "https://127.0.0.1:52311", false},  // the CA's, for another host
      // The common name is a host name only beside no subject alternative
      // name at all: an address there leaves it unread.
      {"cn-only", "ca", "https://localhost:52311", true},
      {"cn-only", "ca", "https://127.0.0.1:52311", false},
      {"cn-beside-address", "ca", "https://localhost:52311", false},
      {"cn-beside-address", "ca", "https://127.0.0.9:52311", true},
      {"pinned", "pinned", "https://127.0.0.1:52311", true},   // names pinned.example only
      {"pinned", "pinned", "https://[::1]:52311", true},
      {"new-key", "pinned", "https://127.0.0.1:52311", false},
      {"renewed", "pinned", "https://127.0.0.1:52311", false},  // same key, another certificate
      {"host", "pinned", "https://127.0.0.1:52311", false},
      // Self-signed, but a leaf whose key usage has no keyCertSign: its own
      // anchor all the same.
      {"self-signed-leaf", "self-signed-leaf", "https://127.0.0.1:52311", true},
      {"pinned", "self-signed-leaf", "https://127.0.0.1:52311", false},
  };
  enum Way { kDirectory, kCustomPointer, kExtraPointer };
  for (Way way : {kDirectory, kCustomPointer, kExtraPointer}) {
    for (const auto& c : cases) {
      std::filesystem::remove_all(data_.Path());
      std::filesystem::create_directories(data_.Path());
      extra_.Reset();
      custom_.Reset();
      if (way == kDirectory) AddCustom(c.anchor, c.url);
      if (way == kCustomPointer) custom_ = Load(c.anchor);
      if (way == kExtraPointer) extra_ = Load(c.anchor);
      EXPECT_EQ(Accepts(c.leaf, c.url), c.accepted)
          << "way " << way << ": " << c.leaf << " by " << c.anchor << " at " << c.url;
    }
  }
}

// A certificate of the folder (or the custom trust certificate) that is
// the leaf itself stands for the server within its dates, self-signed or
// issued by a CA found nowhere, whatever its key usage and whatever host it
// names; a certificate that is not the leaf is judged as any other.
TEST_F(VerifyCallbackTest, AStoredLeafStandsForItself) {
  const struct {
    const char* leaf;
    std::vector<const char*> stored;
    bool accepted;
  } cases[] = {
      {"self-signed-leaf", {"self-signed-leaf"}, true},
      {"host", {"host"}, true},  // its CA nowhere
      {"other-host", {"other-host"}, true},  // names other.example only
      {"expired", {"expired"}, false},
      {"not-yet-valid", {"not-yet-valid"}, false},
      {"expired", {"expired", "ca"}, false},
      {"self-signed-leaf", {"pinned"}, false},  // another self-signed certificate
      {"renewed", {"pinned"}, false},           // the same key, another certificate
      {"host", {"other-host"}, false},          // another leaf of the same CA
      {"host", {"signing-ca"}, false},
      // A leaf beside the CA it chains to: both ways say yes.
      {"host", {"host", "ca"}, true},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(data_.Path());
    std::filesystem::create_directories(data_.Path());
    std::string names;
    for (const char* name : c.stored) {
      AddCustom(name);
      names += std::string(name) + " ";
    }
    EXPECT_EQ(Accepts(c.leaf), c.accepted) << c.leaf << " with " << names;
  }

  std::filesystem::remove_all(data_.Path());
  custom_ = Load("host");
  EXPECT_TRUE(Accepts("host"));
  custom_ = Load("expired");
  EXPECT_FALSE(Accepts("expired"));
  // The extra trusted certificate is an anchor as before: a leaf issued by
  // a CA is no anchor there.
  custom_.Reset();
  extra_ = Load("host");
  EXPECT_FALSE(Accepts("host"));
}

TEST_F(VerifyCallbackTest, CustomCertificatesDirectory) {
  // No trust directory: refused, and the directory cannot be made.
  EXPECT_FALSE(Accepts("host"));
  EXPECT_TRUE(EntryNames(data_.Path()).empty());

  // A trust directory without it: refused, and it is made, empty.
  std::filesystem::create_directories(TrustDirectory());
  EXPECT_FALSE(Accepts("host"));
  ASSERT_TRUE(std::filesystem::is_directory(CustomDirectory()));
  EXPECT_TRUE(EntryNames(CustomDirectory()).empty());
  EXPECT_FALSE(Accepts("host"));  // empty: refused without raising

  // Subdirectories are passed over, and so is a file that is no
  // certificate: the certificates beside it still count.
  std::filesystem::create_directories(CustomDirectory() + "/nested");
  std::filesystem::copy_file(TrustCertificate("ca"), CustomDirectory() + "/nested/ca.pem");
  WriteText(CustomDirectory() + "/aa-notes.txt", "not a certificate");
  EXPECT_FALSE(Accepts("host"));
  AddCustom("ca");
  WriteText(CustomDirectory() + "/zz-notes.txt", "not a certificate");
  EXPECT_TRUE(Accepts("host"));
  std::filesystem::remove(CustomDirectory() + "/aa-notes.txt");
  std::filesystem::remove(CustomDirectory() + "/zz-notes.txt");

  // Only the first certificate of a file counts.
  WriteText(CustomDirectory() + "/ca.pem",
            ReadText(TrustCertificate("pinned")) + ReadText(TrustCertificate("ca")));
  EXPECT_FALSE(Accepts("host"));
  EXPECT_TRUE(Accepts("pinned"));
}

// Leaves under the test CA, made by the openssl tool, that a TLS client
// refuses for their key, their signature digest or their purpose at
// security level 2, and sound ones beside them. Every road that judges a
// chain of its own refuses them as libssl's check would; the operator's
// stored certificate still accepts what it names.
TEST_F(VerifyCallbackTest, ChainsAreJudgedAsATLSClientJudgesThem) {
  TempDirectory made;
  const std::string ca = TestCertificateDirectory() + "/trust/ca";
  auto leaf = [&](const std::string& name, const std::string& key, const std::string& digest,
                  const std::string& usage) {
    WriteText(made.Path(name + ".ext"), "basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1\n" + usage);
    const std::string command = "cd '" + made.Path() + "' && openssl req -newkey " + key +
                                " -nodes -keyout " + name + ".key -out " + name + ".csr -subj /CN=" +
                                name + " && openssl x509 -req -in " + name + ".csr -CA '" + ca +
                                ".pem' -CAkey '" + ca + ".key' -" + digest +
                                " -days 2 -extfile " + name + ".ext -out " + name +
                                ".pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
  };
  const std::string ec = "ec -pkeyopt ec_paramgen_curve:P-256";
  const struct {
    const char* name;
    std::string key;
    const char* digest;
    const char* usage;
    bool accepted;
  } cases[] = {
      {"sound", ec, "sha256", "extendedKeyUsage=serverAuth\n", true},
      {"sha1", ec, "sha1", "extendedKeyUsage=serverAuth\n", false},
      {"rsa1024", "rsa:1024", "sha256", "extendedKeyUsage=serverAuth\n", false},
      {"rsa2048", "rsa:2048", "sha256", "extendedKeyUsage=serverAuth\n", true},
      {"client", ec, "sha256", "extendedKeyUsage=clientAuth\n", false},
      {"signing-only", ec, "sha256", "keyUsage=critical,keyCertSign\n", false},
      {"no-usage", ec, "sha256", "", true},
  };
  for (const auto& c : cases) leaf(c.name, c.key, c.digest, c.usage);

  enum Road { kDirectory, kExtraPointer, kSystemStore };
  for (Road road : {kDirectory, kExtraPointer, kSystemStore}) {
    std::filesystem::remove_all(data_.Path());
    std::filesystem::create_directories(data_.Path());
    extra_.Reset();
    if (road == kDirectory) AddCustom("ca");
    if (road == kExtraPointer) extra_ = Load("ca");
    ScopedEnvironment certFile("SSL_CERT_FILE",
                               (road == kSystemStore ? ca + ".pem" : made.Path("none")).c_str());
    for (const auto& c : cases) {
      auto source = Source();
      source->Parameters().m_extraTrustedCertificate = extra_.Get();
      OpenSSL::X509Ptr certificate;
      OpenSSL::ReadPEMCertificateFile(certificate,
                                      FileLocation(Text(made.Path(std::string(c.name) + ".pem"))));
      Handshake handshake(certificate.Get(), {certificate.Get()});
      EXPECT_EQ(VerifyServerCertificate(handshake.Context(), source->Parameters()), c.accepted)
          << "road " << road << ": " << c.name;
    }
  }

  // Stored by the operator's yes: the key decides, whatever the chain.
  std::filesystem::remove_all(data_.Path());
  extra_.Reset();
  auto source = Source();
  for (const char* name : {"sha1", "rsa1024", "client"}) {
    OpenSSL::X509Ptr certificate;
    OpenSSL::ReadPEMCertificateFile(certificate,
                                    FileLocation(Text(made.Path(std::string(name) + ".pem"))));
    StoreTrustedCertificate(certificate.Get(), *source);
    Handshake handshake(certificate.Get(), {certificate.Get()});
    EXPECT_TRUE(VerifyServerCertificate(handshake.Context(), source->Parameters())) << name;
  }
}

TEST_F(VerifyCallbackTest, TheExtraCertificateIsNotForServerSigningCertificates) {
  extra_ = Load("ca");
  EXPECT_TRUE(Accepts("host"));
  EXPECT_FALSE(Accepts("signing-ca"));
  extra_.Reset();
  AddCustom("ca");
  EXPECT_TRUE(Accepts("signing-ca"));  // the directory takes any leaf
}

TEST_F(VerifyCallbackTest, TheSystemStoreTrustsForTheHost) {
  ScopedEnvironment certFile("SSL_CERT_FILE", TrustCertificate("ca").c_str());
  EXPECT_TRUE(Accepts("host"));
  EXPECT_FALSE(Accepts("other-host"));
}

std::string TestMasthead(const std::string& name) {
  return std::string(OXL_TEST_PKI_DIR) + "/mastheads/" + name + ".tkzp";
}

// A server signing certificate is checked against the server's masthead,
// whatever else would trust it; any other leaf never is.
TEST_F(VerifyCallbackTest, TheStoredMastheadVouchesForServerSigningCertificates) {
  const std::string masthead = TrustDirectory() + "/masthead.tkzp";
  EXPECT_FALSE(Accepts("signing"));  // no masthead

  std::filesystem::create_directories(TrustDirectory());
  std::filesystem::copy_file(TestMasthead("good-sha256"), masthead);
  EXPECT_TRUE(Accepts("signing"));

  // Issued by another CA: the chain fails, even when the system store
  // trusts the leaf for the host.
  ScopedEnvironment certFile("SSL_CERT_FILE", TrustCertificate("ca").c_str());
  EXPECT_THROW(Accepts("signing-ca"), X509VerifyGenericError);
  std::filesystem::remove(masthead);
  EXPECT_TRUE(Accepts("signing-ca"));

  // A masthead that does not verify raises, but only for a signing leaf.
  std::filesystem::copy_file(TestMasthead("tampered"), masthead);
  EXPECT_ANY_THROW(Accepts("signing"));
  EXPECT_TRUE(Accepts("host"));
}

// The server's chain is held to its dates, as a TLS client holds it; only
// the masthead's own signature allows its signers to be outside theirs.
TEST_F(VerifyCallbackTest, TheMastheadRoadHoldsTheServersChainToItsDates) {
  const std::string masthead = TrustDirectory() + "/masthead.tkzp";
  std::filesystem::create_directories(TrustDirectory());
  std::filesystem::copy_file(TestMasthead("good-sha256"), masthead);
  EXPECT_TRUE(Accepts("signing"));
  EXPECT_THROW(Accepts("signing-expired"), X509VerifyError<10>);
  EXPECT_THROW(Accepts("signing-not-yet-valid"), X509VerifyError<9>);

  // Signed by a site certificate valid only in 2020: the masthead verifies,
  // but a leaf that site issued chains through it.
  std::filesystem::remove(masthead);
  std::filesystem::copy_file(TestMasthead("expired-signer"), masthead);
  Masthead read;
  EXPECT_NO_THROW(ReadMastheadFromFile(read, FileLocation(Text(masthead)),
                                       MastheadKind::kActionSite | MastheadKind::kActionSiteToo));
  const std::string leaf =
      std::string(OXL_TEST_PKI_DIR) + "/mastheads/signing-under-expired-site.pem";
  OpenSSL::X509Ptr underExpiredSite;
  OpenSSL::ReadPEMCertificateFile(underExpiredSite, FileLocation(Text(leaf)));
  EXPECT_THROW(AcceptsLeaf(underExpiredSite.Get()), X509VerifyError<10>);
}

std::string PKIFile(const std::string& relative) {
  return std::string(OXL_TEST_PKI_DIR) + "/" + relative;
}

OpenSSL::X509Ptr LoadPKIFile(const std::string& relative) {
  OpenSSL::X509Ptr certificate;
  OpenSSL::ReadPEMCertificateFile(certificate, FileLocation(Text(PKIFile(relative))));
  return certificate;
}

// A leaf trusted as its own anchor (in the folder, alone or beside its CA;
// as the custom trust certificate; as the operator's stored certificate) is
// held to the revocation lists the program holds, as the same leaf is
// through its CA. The action site's own list comes with a masthead that
// verifies; the process's set only grows, so the rows without it come
// first.
TEST_F(VerifyCallbackTest, AStoredLeafIsCheckedAgainstTheRevocationLists) {
  const std::string revoked = PKIFile("mastheads/signing-revoked.pem");
  const std::string sound = TrustCertificate("signing");  // the same site's, not revoked
  const std::vector<std::string> ca = {PKIFile("site-action-sha256.pem"),
                                       PKIFile("registrar-action-sha256.pem"),
                                       PKIFile("roots/root-sha256.pem")};
  const auto with = [](std::vector<std::string> files, const std::string& file) {
    files.push_back(file);
    return files;
  };
  const struct {
    const char* what;
    std::vector<std::string> folder;
    std::string leaf;
    bool revoked;
  } rows[] = {
      {"the leaf alone", {revoked}, revoked, true},
      {"the leaf beside its CA", with(ca, revoked), revoked, true},
      {"its CA alone", ca, revoked, true},
      {"a sound leaf alone", {sound}, sound, false},
      {"a sound leaf beside its CA", with(ca, sound), sound, false},
  };
  const auto check = [&](bool listHeld) {
    for (const auto& row : rows) {
      std::filesystem::remove_all(data_.Path());
      std::filesystem::create_directories(CustomDirectory());
      for (const std::string& file : row.folder) {
        std::filesystem::copy_file(file, CustomDirectory() + "/" +
                                             std::filesystem::path(file).filename().string());
      }
      OpenSSL::X509Ptr leaf;
      OpenSSL::ReadPEMCertificateFile(leaf, FileLocation(Text(row.leaf)));
      EXPECT_EQ(AcceptsLeaf(leaf.Get()), !(listHeld && row.revoked))
          << row.what << (listHeld ? ", list held" : ", no list");
    }
    std::filesystem::remove_all(data_.Path());
    custom_ = LoadPKIFile("mastheads/signing-revoked.pem");
    EXPECT_EQ(AcceptsLeaf(custom_.Get()), !listHeld) << "the custom trust certificate";
    custom_.Reset();
  };
  check(false);

  // The operator's stored certificate: accepted by its key until the
  // masthead kept for the server brings the list that revokes it.
  std::filesystem::remove_all(data_.Path());
  OpenSSL::X509Ptr leaf = LoadPKIFile("mastheads/signing-revoked.pem");
  StoreTrustedCertificate(leaf.Get(), *Source());
  EXPECT_TRUE(AcceptsLeaf(leaf.Get()));
  std::filesystem::copy_file(TestMasthead("revokes-signing"), TrustDirectory() + "/masthead.tkzp");
  EXPECT_THROW(AcceptsLeaf(leaf.Get()), CertificateRevoked);
  std::filesystem::remove(TrustDirectory() + "/masthead.tkzp");
  EXPECT_THROW(AcceptsLeaf(leaf.Get()), CertificateRevoked);
  // Another leaf of the site, stored in its place, is not revoked.
  OpenSSL::X509Ptr other = Load("signing");
  StoreTrustedCertificate(other.Get(), *Source());
  EXPECT_TRUE(AcceptsLeaf(other.Get()));

  check(true);
}

TEST_F(TrustStoreTest, DownloadMastheadTrustsNoCertificateAndIgnoresThePath) {
  TestServer server(true, R"({"GET /masthead": {"status": 200, "body": "the masthead \u00e9"}})");
  for (const std::string path : {"", "/some/path?x=1"}) {
    EXPECT_EQ(Str(DownloadMasthead(Text(server.Url(path))).Text()), "the masthead \xc3\xa9")
        << path;
  }
  const std::string localhost = "https://localhost:" + std::to_string(server.Port());
  EXPECT_EQ(Str(DownloadMasthead(Text(localhost)).Text()), "the masthead \xc3\xa9");
  for (const LoggedRequest& request : server.Log()) EXPECT_EQ(request.path, "/masthead");

  TestServer none;
  EXPECT_THROW(DownloadMasthead(Text(none.Url(""))), UnexpectedHTTPResponse);
}

}  // namespace
