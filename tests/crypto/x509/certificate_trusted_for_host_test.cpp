// The system store's judgement of a server certificate for a host name, with
// certificates made by the openssl tool and the store named by SSL_CERT_FILE.
#include "crypto/x509/certificate_trusted_for_host.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <openssl/err.h>

#include "base/errors/resource_shortage.h"
#include "crypto/x509/x509_certificate.h"
#include "crypto/x509/x509_stack.h"
#include "tests/crypto/test_pki.h"
#include "tests/win32/descriptors_taken.h"
#include "tests/win32/registry_test_support.h"
#include "tests/win32/temp_directory.h"

namespace {

class TrustedForHostTest : public testing::Test {
 protected:
  void SetUp() override {
    test_pki::SetUpWithoutFips();
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key "
        "-out ca.pem -days 2 -subj /CN=ca -addext basicConstraints=critical,CA:TRUE "
        "-addext keyUsage=critical,keyCertSign");
    Leaf("server", "DNS:srv.test,IP:127.0.0.1,IP:::1", "serverAuth");
    Leaf("client", "DNS:srv.test", "clientAuth");
    Leaf("no-usage", "DNS:srv.test", "");
    Leaf("wildcard", "DNS:*.example.test", "serverAuth");
    Leaf("partial", "DNS:a*.example.test", "serverAuth");
    // Sound names under the same root, but a signature digest or a key that
    // TLS security level 2 forbids.
    Leaf("sha1", "DNS:srv.test", "serverAuth", "ca", "ec -pkeyopt ec_paramgen_curve:P-256", "sha1");
    Leaf("rsa1024", "DNS:srv.test", "serverAuth", "ca", "rsa:1024");
    Leaf("rsa2048", "DNS:srv.test", "serverAuth", "ca", "rsa:2048");
    // An intermediate under the root, and leaves it issued.
    std::ofstream(directory_.Path("inter.ext"))
        << "basicConstraints=critical,CA:TRUE,pathlen:0\nkeyUsage=critical,keyCertSign\n";
    Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout inter.key "
        "-out inter.csr -subj /CN=intermediate");
    Run("openssl x509 -req -in inter.csr -CA ca.pem -CAkey ca.key -set_serial 8 -days 2 "
        "-extfile inter.ext -out inter.pem");
    Leaf("chained", "DNS:srv.test,IP:127.0.0.1", "serverAuth", "inter");
    Leaf("chained-other", "DNS:other.test", "serverAuth", "inter");
    // Common names beside subject alternative names of other kinds, or
    // none at all.
    CommonNameLeaf("cn-only", "srv.test", "");
    CommonNameLeaf("cn-address", "127.0.0.1", "");
    CommonNameLeaf("cn-wildcard", "*.example.test", "");
    CommonNameLeaf("cn-beside-address", "srv.test", "IP:127.0.0.9");
    CommonNameLeaf("cn-wildcard-beside-address", "*.example.test", "IP:127.0.0.9");
    CommonNameLeaf("cn-beside-email", "srv.test", "email:admin@srv.test");
    CommonNameLeaf("final-dot", "x", "DNS:srv.test.");
    // Self-signed, with its own name; trusted once it is in the store.
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout self.key "
        "-out self.pem -days 2 -subj /CN=self.test -addext subjectAltName=DNS:self.test");
    // Self-signed, named only by a UTF-8 common name with a non-ASCII letter.
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout idn.key "
        "-out idn.pem -days 2 -utf8 -subj /CN=b\xC3\xBC" "cher.test");
  }

  void Run(const std::string& command) {
    const std::string line = "cd '" + directory_.Path() + "' && " + command + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command;
  }

  // A leaf for the names with the extended key usage (none when empty),
  // its key and the digest its issuer signs it with.
  void Leaf(const std::string& name, const std::string& names, const std::string& usage,
            const std::string& issuer = "ca",
            const std::string& key = "ec -pkeyopt ec_paramgen_curve:P-256",
            const std::string& digest = "sha256") {
    std::ofstream(directory_.Path(name + ".ext"))
        << "basicConstraints=CA:FALSE\n"
        << (usage.empty() ? "" : "extendedKeyUsage=" + usage + "\n")
        << "subjectAltName=" << names << "\n";
    Run("openssl req -newkey " + key + " -nodes -keyout " + name + ".key -out " + name +
        ".csr -subj /CN=" + name);
    Run("openssl x509 -req -in " + name + ".csr -CA " + issuer + ".pem -CAkey " + issuer +
        ".key -" + digest + " -set_serial 7 -days 2 -extfile " + name + ".ext -out " + name +
        ".pem");
  }

  // A leaf of the root for server authentication with the common name and
  // the subject alternative names (none when empty).
  void CommonNameLeaf(const std::string& name, const std::string& commonName,
                      const std::string& names) {
    std::ofstream(directory_.Path(name + ".ext"))
        << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
        << (names.empty() ? "" : "subjectAltName=" + names + "\n");
    Run("openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " + name +
        ".key -out " + name + ".csr -subj '/CN=" + commonName + "'");
    Run("openssl x509 -req -in " + name + ".csr -CA ca.pem -CAkey ca.key -set_serial 9 -days 2 "
        "-extfile " + name + ".ext -out " + name + ".pem");
  }

  OpenSSL::X509Ptr Read(const std::string& file) {
    OpenSSL::X509Ptr x509;
    OpenSSL::ReadPEMCertificateFile(
        x509, FileLocation(UTextRange<UTF8>(std::string_view(directory_.Path(file)))));
    return x509;
  }

  // The certificate checked for the host against the store, with the
  // presented chain: the files' certificates in order.
  bool Trusted(const std::string& certificate, const char* host, const std::string& store,
               std::initializer_list<const char*> presented = {}, int level = 2) {
    ScopedEnvironment file("SSL_CERT_FILE", directory_.Path(store).c_str());
    ScopedEnvironment dir("SSL_CERT_DIR", directory_.Path("no-such-dir").c_str());
    OpenSSL::X509Ptr x509 = Read(certificate);
    OpenSSL::X509StackPtr chain;
    OpenSSL::CreateX509Stack(chain);
    for (const char* name : presented) OpenSSL::PushX509(chain, Read(name).Get());
    return Windows::IsCertificateTrustedForHost(x509.Get(), presented.size() ? chain.Get() : nullptr,
                                                UTextRange<UTF8>(host), level);
  }

  TempDirectory directory_;
};

TEST_F(TrustedForHostTest, ChainPurposeAndName) {
  const struct {
    const char* certificate;
    const char* host;
    const char* store;
    bool trusted;
  } cases[] = {
      {"server.pem", "srv.test", "ca.pem", true},
      {"server.pem", "SRV.test", "ca.pem", true},  // DNS names ignore case
      {"server.pem", "127.0.0.1", "ca.pem", true},
      {"server.pem", "[::1]", "ca.pem", true},      // a URL's bracketed IPv6 host
      {"server.pem", "::1", "ca.pem", true},
      // The zone of an IPv6 address names a link of this machine, not the
      // server: the address alone is checked, as libcurl checks it.
      {"server.pem", "[::1%lo]", "ca.pem", true},
      {"server.pem", "[::1%25lo]", "ca.pem", true},  // the zone as a URL writes it
      {"server.pem", "::1%lo", "ca.pem", true},
      {"server.pem", "[::2%lo]", "ca.pem", false},
      // One final dot makes a name absolute, and changes nothing else.
      {"server.pem", "srv.test.", "ca.pem", true},
      {"server.pem", "SRV.TEST.", "ca.pem", true},
      {"server.pem", "srv.test..", "ca.pem", false},
      {"server.pem", "other.test.", "ca.pem", false},
      {"server.pem", "127.0.0.1.", "ca.pem", false},  // a name, as for curl, not the address
      {"server.pem", ".", "ca.pem", false},  // no name left: no check would be made
      {"server.pem", "[]", "ca.pem", false},
      {"server.pem", "other.test", "ca.pem", false},  // issued for another name
      {"server.pem", "127.0.0.2", "ca.pem", false},
      {"server.pem", "", "ca.pem", false},
      {"server.pem", "srv.test", "self.pem", false},  // no trusted root
      {"client.pem", "srv.test", "ca.pem", false},    // not for server authentication
      {"no-usage.pem", "srv.test", "ca.pem", true},   // no extended key usage: any
      // A wildcard stands for a whole left-most label, never for part of one.
      {"wildcard.pem", "abc.example.test", "ca.pem", true},
      {"wildcard.pem", "abc.example.test.", "ca.pem", true},
      {"wildcard.pem", "a.b.example.test", "ca.pem", false},
      {"partial.pem", "abc.example.test", "ca.pem", false},
      {"partial.pem", "a.example.test", "ca.pem", false},
      // The common name is a host name only for a certificate without
      // subject alternative names; an address never is one.
      {"cn-only.pem", "srv.test", "ca.pem", true},
      {"cn-only.pem", "other.test", "ca.pem", false},
      {"cn-wildcard.pem", "abc.example.test", "ca.pem", true},
      {"cn-address.pem", "127.0.0.1", "ca.pem", false},
      {"cn-beside-address.pem", "srv.test", "ca.pem", false},
      {"cn-beside-address.pem", "127.0.0.9", "ca.pem", true},
      {"cn-wildcard-beside-address.pem", "abc.example.test", "ca.pem", false},
      {"cn-beside-email.pem", "srv.test", "ca.pem", false},
      // A name written with a final dot matches no host.
      {"final-dot.pem", "srv.test", "ca.pem", false},
      {"final-dot.pem", "srv.test.", "ca.pem", false},
      {"self.pem", "self.test", "self.pem", true},    // a trusted self-signed certificate
      {"self.pem", "self.test", "ca.pem", false},
      // A non-ASCII host reaches the check as the same characters.
      {"idn.pem", "b\xC3\xBC" "cher.test", "idn.pem", true},
      {"idn.pem", "bucher.test", "idn.pem", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trusted(c.certificate, c.host, c.store), c.trusted)
        << c.certificate << " for " << c.host << " with " << c.store;
  }
}

// The chain is held to the security level of the connection it came over:
// at level 2 (Debian's), as libssl refuses them, a SHA-1 signature and a
// 1024-bit RSA key fail; the levels that allow them let them pass.
TEST_F(TrustedForHostTest, TheConnectionsSecurityLevel) {
  const struct {
    const char* certificate;
    int level;
    bool trusted;
  } cases[] = {
      {"sha1.pem", 2, false},     {"sha1.pem", 0, true},    {"rsa1024.pem", 2, false},
      {"rsa1024.pem", 1, true},   {"rsa2048.pem", 2, true}, {"rsa2048.pem", 3, false},
      {"server.pem", 2, true},    {"server.pem", 3, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Trusted(c.certificate, "srv.test", "ca.pem", {}, c.level), c.trusted)
        << c.certificate << " at level " << c.level;
  }
}

// The intermediates come from what the server presented, as a TLS handshake
// hands them over: the leaf first, then its issuer.
TEST_F(TrustedForHostTest, IntermediatesTheServerPresented) {
  EXPECT_TRUE(Trusted("chained.pem", "srv.test", "ca.pem", {"chained.pem", "inter.pem"}));
  EXPECT_TRUE(Trusted("chained.pem", "127.0.0.1", "ca.pem", {"inter.pem"}));
  // Without the intermediate there is no chain to the root.
  EXPECT_FALSE(Trusted("chained.pem", "srv.test", "ca.pem"));
  EXPECT_FALSE(Trusted("chained.pem", "srv.test", "ca.pem", {"chained.pem"}));
  // The chain builds, but the leaf names another host.
  EXPECT_FALSE(Trusted("chained-other.pem", "srv.test", "ca.pem", {"chained-other.pem", "inter.pem"}));
  // A presented intermediate is no trust anchor: only the store's roots are.
  EXPECT_FALSE(Trusted("chained.pem", "srv.test", "self.pem", {"chained.pem", "inter.pem"}));
}

TEST_F(TrustedForHostTest, AStoreNotOpenedForWantOfDescriptorsRaises) {
  // The store's file, or a certificate of its hashed folder, cannot be
  // opened because no descriptor is left: that is no answer, and the error
  // names the file or folder. Absent, the store gives no trust, as before.
  Run("mkdir certs && cp ca.pem certs/ && openssl rehash certs");
  OpenSSL::X509Ptr leaf = Read("server.pem");
  // An empty file name fails before a descriptor is taken, so the folder's
  // certificate is the first to be opened.
  struct Row {
    const char* store;
    std::string file;    // SSL_CERT_FILE
    std::string folder;  // SSL_CERT_DIR
    std::string named;   // the place the error names
  } rows[] = {
      {"file", directory_.Path("ca.pem"), directory_.Path("no-such-dir"), directory_.Path("ca.pem")},
      {"folder", "", directory_.Path("certs"), directory_.Path("certs")},
  };
  // The exception's classes are met once before no descriptor is left.
  try {
    throw ResourceShortage(UTextRange<UTF8>("x"), 4);
  } catch (const ResourceShortage& warm) {
    EXPECT_NE(warm.what(), nullptr);
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.store);
    ScopedEnvironment file("SSL_CERT_FILE", row.file.c_str());
    ScopedEnvironment dir("SSL_CERT_DIR", row.folder.c_str());
    EXPECT_TRUE(Windows::IsCertificateTrustedForHost(leaf.Get(), nullptr, UTextRange<UTF8>("srv.test"), 2));
    std::string text;
    {
      const DescriptorsTaken taken;
      try {
        Windows::IsCertificateTrustedForHost(leaf.Get(), nullptr, UTextRange<UTF8>("srv.test"), 2);
      } catch (const ResourceShortage& shortage) {
        text = shortage.what();
      }
    }
    EXPECT_EQ(text, "Failed to read the trusted certificates in \"" + row.named +
                        "\": Windows Error 0x4: The system cannot open the file.");
  }
  // Neither there: not trusted, no error.
  ScopedEnvironment file("SSL_CERT_FILE", directory_.Path("no-such-file.pem").c_str());
  ScopedEnvironment dir("SSL_CERT_DIR", directory_.Path("no-such-dir").c_str());
  EXPECT_FALSE(Windows::IsCertificateTrustedForHost(leaf.Get(), nullptr, UTextRange<UTF8>("srv.test"), 2));
}

// A code an earlier call left on the thread's queue decides nothing: with
// the default file absent (its load fails and is judged) and the test CA in
// the hashed folder, each answer is the one of an empty queue, and the
// earlier code is still there afterwards, alone.
TEST_F(TrustedForHostTest, ACodeQueuedEarlierDecidesNothing) {
  Run("mkdir certs && cp ca.pem certs/ && openssl rehash certs");
  ScopedEnvironment file("SSL_CERT_FILE", "/nonexistent/ca.pem");
  ScopedEnvironment dir("SSL_CERT_DIR", directory_.Path("certs").c_str());
  const struct {
    const char* name;
    int library;  // 0: none
    int reason;
  } earlier[] = {
      {"none", 0, 0},
      {"EMFILE", ERR_LIB_SYS, EMFILE},
      {"allocation failure", ERR_LIB_CRYPTO, ERR_R_MALLOC_FAILURE},
  };
  const struct {
    const char* certificate;
    const char* host;
    bool trusted;
  } leaves[] = {
      {"server.pem", "srv.test", true},  // the folder's CA issued it
      {"self.pem", "self.test", false},
  };
  for (const auto& code : earlier) {
    for (const auto& leaf : leaves) {
      SCOPED_TRACE(std::string(code.name) + ", " + leaf.certificate);
      OpenSSL::X509Ptr x509 = Read(leaf.certificate);
      ERR_clear_error();
      if (code.library != 0) ERR_raise(code.library, code.reason);
      const unsigned long queued = ERR_peek_error();
      std::string error;
      bool trusted = !leaf.trusted;
      try {
        trusted = Windows::IsCertificateTrustedForHost(x509.Get(), nullptr, UTextRange<UTF8>(leaf.host), 2);
      } catch (const std::exception& e) {
        error = e.what();
      }
      EXPECT_EQ(error, "");
      EXPECT_EQ(trusted, leaf.trusted);
      EXPECT_EQ(ERR_get_error(), queued);
      EXPECT_EQ(ERR_peek_error(), 0UL);
    }
  }
  ERR_clear_error();
}

}  // namespace
