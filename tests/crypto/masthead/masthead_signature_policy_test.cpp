#include "crypto/masthead/masthead_signature_policy.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include "base/errors/exception_translators.h"
#include "crypto/openssl/crypto_exception_translators.h"
#include "crypto/verify/hash_set.h"
#include "crypto/masthead/action_masthead_signature_policy.h"
#include "crypto/masthead/consumer_masthead_signature_policy.h"
#include "crypto/masthead/repository_site_masthead_signature_policy.h"
#include "crypto/masthead/repository_site_signers.h"
#include "crypto/masthead/tessary_masthead_signature_policy.h"
#include "crypto/masthead/unacceptable_masthead_type.h"
#include "crypto/verify/pkcs7_signature_verifier.h"
#include "crypto/verify/signature_verification_errors.h"
#include "crypto/x509/x509_stack.h"
#include "tests/crypto/test_signing.h"

namespace {

// A chain as verification gives it: the signer first, the root last.
OpenSSL::X509StackPtr Chain(std::initializer_list<const char*> files) {
  OpenSSL::X509StackPtr chain;
  OpenSSL::CreateX509Stack(chain);
  for (const char* file : files) {
    const OpenSSL::X509Ptr certificate = test_pki::Certificate(file);
    EXPECT_TRUE(certificate) << file;
    OpenSSL::PushX509(chain, certificate.Get());
  }
  return chain;
}

void Set(MastheadText256& field, std::string_view text) {
  field.Clear();
  for (const char c : text) *field.Fillable().position++ = static_cast<std::uint8_t>(c);
}

MastheadHeaderSet Headers(std::string_view gatherURL, std::string_view siteName,
                          std::string_view organization) {
  MastheadHeaderSet headers;
  Set(headers.gatherURL, gatherURL);
  Set(headers.siteName, siteName);
  Set(headers.organization, organization);
  return headers;
}

const char* const kRoot = "roots/root-sha256.pem";

#define SITE_CHAIN(site, registrar) {site, registrar, kRoot}
const auto kConsumer = [] { return Chain(SITE_CHAIN("sites/consumer.pem", "registrar-consumer.pem")); };
const auto kTessary = [] { return Chain(SITE_CHAIN("sites/tessary.pem", "registrar-tessary.pem")); };
const auto kAction = [] {
  return Chain(SITE_CHAIN("site-action-sha256.pem", "registrar-action-sha256.pem"));
};
const auto kRepository = [] {
  return Chain(SITE_CHAIN("sites/repository.pem", "registrar-repository.pem"));
};

const MastheadHeaderSet kConsumerHeaders =
    Headers("http://consumer.example:52311/cgi-bin/gather.exe", "Consumer Site", "Quillon Test");
const MastheadHeaderSet kTessaryHeaders =
    Headers("http://tessary.example:52311/cgi-bin/gather.exe", "Tessary Site", "Quillon Test");
const MastheadHeaderSet kActionHeaders =
    Headers("http://action.example:52311/cgi-bin/gather.exe", "Action Site", "Quillon Test");
const MastheadHeaderSet kRepositoryHeaders = Headers(
    "http://repository.example:52311/cgi-bin/gather.exe", "Repository Site", "Quillon Test");
const MastheadHeaderSet kNoHeaders = Headers("", "", "");

enum class Kind { Consumer, Tessary, Action, RepositoryOfRoot, RepositoryOfOtherRoot };

bool Accepts(Kind kind, STACK_OF(X509) * chain, const MastheadHeaderSet& headers) {
  switch (kind) {
    case Kind::Consumer:
      return ConsumerMastheadSignaturePolicy().SetHeaderSet(&headers).Accepts(chain);
    case Kind::Tessary:
      return TessaryMastheadSignaturePolicy().SetHeaderSet(&headers).Accepts(chain);
    case Kind::Action:
      return ActionMastheadSignaturePolicy().SetHeaderSet(&headers).Accepts(chain);
    case Kind::RepositoryOfRoot:
    case Kind::RepositoryOfOtherRoot: {
      const OpenSSL::X509Ptr root = test_pki::Certificate(
          kind == Kind::RepositoryOfRoot ? kRoot : "roots/root-sha384.pem");
      return RepositorySiteMastheadSignaturePolicy(root.Get()).SetHeaderSet(&headers).Accepts(chain);
    }
  }
  return false;
}

TEST(SiteMastheadPolicies, Table) {
  const std::string actionURL = "http://action.example:52311/cgi-bin/gather.exe";
  const struct {
    const char* what;
    Kind kind;
    OpenSSL::X509StackPtr chain;
    MastheadHeaderSet headers;
    bool accepted;
  } cases[] = {
      {"consumer site", Kind::Consumer, kConsumer(), kConsumerHeaders, true},
      {"consumer chain of 4", Kind::Consumer,
       Chain({"sites/consumer-signer.pem", "sites/consumer.pem", "registrar-consumer.pem", kRoot}),
       kConsumerHeaders, true},
      {"consumer chain of 5", Kind::Consumer,
       Chain({"sites/consumer-deep-signer.pem", "sites/consumer-signer.pem", "sites/consumer.pem",
              "registrar-consumer.pem", kRoot}),
       kConsumerHeaders, false},
      {"consumer chain of 2", Kind::Consumer, Chain({"registrar-consumer.pem", kRoot}),
       kConsumerHeaders, false},
      {"consumer serial number 0", Kind::Consumer,
       Chain(SITE_CHAIN("sites/consumer-serial-0.pem", "registrar-consumer.pem")),
       kConsumerHeaders, true},
      {"consumer fields and headers all empty", Kind::Consumer,
       Chain(SITE_CHAIN("sites/consumer-bare.pem", "registrar-consumer.pem")), kNoHeaders, true},
      {"consumer header without certificate field", Kind::Consumer,
       Chain(SITE_CHAIN("sites/consumer-bare.pem", "registrar-consumer.pem")), kConsumerHeaders,
       false},
      {"consumer other site name", Kind::Consumer, kConsumer(),
       Headers("http://consumer.example:52311/cgi-bin/gather.exe", "Other Site", "Quillon Test"),
       false},
      {"consumer organization in other case", Kind::Consumer, kConsumer(),
       Headers("http://consumer.example:52311/cgi-bin/gather.exe", "Consumer Site", "quillon test"),
       false},
      {"consumer other gather URL", Kind::Consumer, kConsumer(),
       Headers("http://consumer.example/", "Consumer Site", "Quillon Test"), false},
      {"consumer policy, Tessary chain", Kind::Consumer, kTessary(), kTessaryHeaders, false},

      {"Tessary site", Kind::Tessary, kTessary(), kTessaryHeaders, true},
      {"Tessary serial number 0", Kind::Tessary,
       Chain(SITE_CHAIN("sites/tessary-serial-0.pem", "registrar-tessary.pem")), kTessaryHeaders,
       false},
      {"Tessary fields and headers all empty", Kind::Tessary,
       Chain(SITE_CHAIN("sites/tessary-bare.pem", "registrar-tessary.pem")), kNoHeaders, false},
      {"Tessary other gather URL", Kind::Tessary, kTessary(),
       Headers("http://other.example/", "Tessary Site", "Quillon Test"), false},
      {"Tessary policy, action chain", Kind::Tessary, kAction(), kActionHeaders, false},

      {"action site", Kind::Action, kAction(), kActionHeaders, true},
      {"action host in other letter case", Kind::Action, kAction(),
       Headers("HTTP://ACTION.Example:52311/cgi-bin/gather.exe", "", ""), true},
      {"action host with user information", Kind::Action, kAction(),
       Headers("http://user:secret@action.example/", "", ""), true},
      {"action site name and organization headers do not count", Kind::Action, kAction(),
       Headers(actionURL, "Other", "Other"), true},
      {"action \"Server:\" with a port", Kind::Action,
       Chain(SITE_CHAIN("sites/action-with-port.pem", "registrar-action-sha256.pem")),
       kActionHeaders, false},
      {"action gather URL without //", Kind::Action, kAction(),
       Headers("action.example", "Action Site", "Quillon Test"), false},
      {"action gather URL with empty host", Kind::Action, kAction(), Headers("http:///x", "", ""),
       false},
      {"action other host", Kind::Action, kAction(),
       Headers("http://action.example.org/", "", ""), false},
      {"action serial number 0", Kind::Action,
       Chain(SITE_CHAIN("sites/action-serial-0.pem", "registrar-action-sha256.pem")),
       kActionHeaders, false},
      {"action site without organization", Kind::Action,
       Chain(SITE_CHAIN("sites/action-without-organization.pem", "registrar-action-sha256.pem")),
       kActionHeaders, false},
      {"action chain of 4", Kind::Action,
       Chain({"sites/consumer-signer.pem", "site-action-sha256.pem", "registrar-action-sha256.pem",
              kRoot}),
       kActionHeaders, false},
      {"action policy, \"Server:\" field elsewhere", Kind::Action,
       Chain(SITE_CHAIN("names/site-fields.pem", "registrar-sha256.pem")),
       Headers("http://first.example/", "", ""), false},

      {"repository site", Kind::RepositoryOfRoot, kRepository(), kRepositoryHeaders, true},
      {"repository of another root", Kind::RepositoryOfOtherRoot, kRepository(),
       kRepositoryHeaders, false},
      {"repository serial number 0", Kind::RepositoryOfRoot,
       Chain(SITE_CHAIN("sites/repository-serial-0.pem", "registrar-repository.pem")),
       kRepositoryHeaders, false},
      {"repository without headers", Kind::RepositoryOfRoot, kRepository(), kNoHeaders, false},
      {"repository other organization", Kind::RepositoryOfRoot, kRepository(),
       Headers("http://repository.example:52311/cgi-bin/gather.exe", "Repository Site", "Other"),
       false},
      {"repository policy, Tessary chain", Kind::RepositoryOfRoot, kTessary(), kTessaryHeaders,
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Accepts(c.kind, c.chain.Get(), c.headers), c.accepted) << c.what;
  }
}

TEST(SiteMastheadPolicies, NoChainOrNoHeaderSet) {
  const OpenSSL::X509StackPtr consumer = Chain(
      SITE_CHAIN("sites/consumer-bare.pem", "registrar-consumer.pem"));
  EXPECT_FALSE(ConsumerMastheadSignaturePolicy().SetHeaderSet(&kNoHeaders).Accepts(nullptr));
  // Without a header set every header value is empty.
  EXPECT_TRUE(ConsumerMastheadSignaturePolicy().Accepts(consumer.Get()));
  EXPECT_FALSE(ActionMastheadSignaturePolicy().Accepts(kAction().Get()));
  EXPECT_FALSE(RepositorySiteMastheadSignaturePolicy(nullptr)
                   .SetHeaderSet(&kRepositoryHeaders)
                   .Accepts(kRepository().Get()));
}

// A repository signer of the tests; an empty file name gives no certificate.
class TestSigner : public RepositorySiteSigner {
 public:
  explicit TestSigner(std::string file) : file_(std::move(file)) {}
  OpenSSL::X509Ptr Certificate() const override {
    return file_.empty() ? OpenSSL::X509Ptr() : test_pki::Certificate(file_);
  }

 private:
  std::string file_;
};

// Exposes the chain authorization.
class PolicyProbe : public MastheadSignaturePolicy {
 public:
  using MastheadSignaturePolicy::AuthorizeChain;
};

class MastheadSignaturePolicyTest : public ::testing::Test {
 protected:
  void TearDown() override { RepositorySiteSigners::Clear(); }

  static void AddSigners(std::initializer_list<const char*> files) {
    RepositorySiteSigners::Add(RepositorySiteSigners::Entry());  // a null entry is skipped
    for (const char* file : files) {
      RepositorySiteSigners::Add(RepositorySiteSigners::Entry(new TestSigner(file)));
    }
  }

  // "" when the mask accepts the chain, else the refusal's text.
  static std::string Authorize(MastheadKindMask mask, STACK_OF(X509) * chain,
                               const MastheadHeaderSet& headers) {
    MastheadHeaderSet copy = headers;
    PolicyProbe policy;
    policy.SetUp(&copy, mask);
    try {
      policy.AuthorizeChain({nullptr, nullptr, nullptr, chain});
      return "";
    } catch (const UnacceptableMastheadType& refusal) {
      return refusal.what();
    }
  }

  static int StoredCertificates(const MastheadSignaturePolicy& policy) {
    return sk_X509_OBJECT_num(X509_STORE_get0_objects(policy.TrustStore()));
  }
  static bool PartialChain(const MastheadSignaturePolicy& policy) {
    return (X509_VERIFY_PARAM_get_flags(X509_STORE_get0_param(policy.TrustStore())) &
            X509_V_FLAG_PARTIAL_CHAIN) != 0;
  }
};

TEST_F(MastheadSignaturePolicyTest, KindMasksSelectThePolicies) {
  const std::string refused = "class UnacceptableMastheadType";
  const auto consumer4 = [] {
    return Chain(
        {"sites/consumer-signer.pem", "sites/consumer.pem", "registrar-consumer.pem", kRoot});
  };
  const struct {
    const char* what;
    MastheadKindMask mask;
    OpenSSL::X509StackPtr chain;
    const MastheadHeaderSet& headers;
    std::string result;
  } cases[] = {
      {"action, mask 6", 6, kAction(), kActionHeaders, ""},
      {"action, mask 2", 2, kAction(), kActionHeaders, ""},
      {"action, mask 4", 4, kAction(), kActionHeaders, ""},
      {"action, mask 25", 25, kAction(), kActionHeaders, refused},
      {"action, mask 0", 0, kAction(), kActionHeaders, refused},
      {"action with a port, mask 6", 6,
       Chain(SITE_CHAIN("sites/action-with-port.pem", "registrar-action-sha256.pem")),
       kActionHeaders, refused},
      {"Tessary, mask 6", 6, kTessary(), kTessaryHeaders, refused},
      {"Tessary, mask 1", 1, kTessary(), kTessaryHeaders, ""},
      {"consumer of 4, mask 6", 6, consumer4(), kConsumerHeaders, refused},
      {"consumer of 4, mask 8", 8, consumer4(), kConsumerHeaders, ""},
      {"repository without signers, mask 31", 31, kRepository(), kRepositoryHeaders, refused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Authorize(c.mask, c.chain.Get(), c.headers), c.result) << c.what;
  }
}

TEST_F(MastheadSignaturePolicyTest, RepositorySignersAreTriedForBits1And16) {
  // The first signer gives no certificate, the second is another root.
  AddSigners({"", "roots/root-sha384.pem", kRoot});
  const OpenSSL::X509StackPtr repository = kRepository();
  EXPECT_EQ(Authorize(16, repository.Get(), kRepositoryHeaders), "");
  EXPECT_EQ(Authorize(1, repository.Get(), kRepositoryHeaders), "");
  EXPECT_EQ(Authorize(6, repository.Get(), kRepositoryHeaders), "class UnacceptableMastheadType");
  EXPECT_EQ(Authorize(16, repository.Get(), kTessaryHeaders), "class UnacceptableMastheadType");
}

TEST_F(MastheadSignaturePolicyTest, TrustStoreHoldsTheRootsAndTheSigners) {
  MastheadHeaderSet headers;
  MastheadKindMask mask = 6;
  {
    MastheadSignaturePolicy policy;
    EXPECT_EQ(StoredCertificates(policy), 0);
    policy.SetUp(&headers, mask);
    EXPECT_EQ(StoredCertificates(policy), 2);
    EXPECT_FALSE(PartialChain(policy));
  }
  AddSigners({""});
  {
    MastheadSignaturePolicy policy;
    policy.SetUp(&headers, mask);
    EXPECT_EQ(StoredCertificates(policy), 2);
    EXPECT_FALSE(PartialChain(policy));
  }
  // A signer certificate that is already a root is stored once.
  AddSigners({"registrar-repository.pem", kRoot});
  {
    MastheadSignaturePolicy policy;
    policy.SetUp(&headers, mask);
    EXPECT_EQ(StoredCertificates(policy), 3);
    EXPECT_TRUE(PartialChain(policy));
  }
}

// A signature of the openssl tool by the action site, verified with the
// policy applied: a chain the headers do not name is no authorized
// signature.
TEST_F(MastheadSignaturePolicyTest, SignatureOfTheOpenSSLTool) {
  RegisterCoreExceptionTranslators(CryptoStartUpExceptionTranslators());
  const std::string content = test_pki::ReadFile(test_pki::Path("signed/content.txt"));
  const auto verify = [&](const MastheadHeaderSet& headers) -> std::string {
    MastheadHeaderSet copy = headers;
    MastheadKindMask mask = 6;
    MastheadSignaturePolicy policy;
    PKCS7SignatureVerifier verifier;
    verifier.AddSignature(test_signing::Signature("signed/sha256.p7s"));
    HashSet digests;
    digests.Assign({NID_sha256});
    digests.Begin();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
    digests.Receive(bytes, bytes + content.size());
    digests.End();
    verifier.VerifySignatures(digests);
    verifier.ApplyPolicy(policy.SetUp(&copy, mask));
    try {
      verifier.RequireAcceptedSignature();
      return "";
    } catch (const NoAuthorizedSignature& failure) {
      return std::string(failure.Message().begin(), failure.Message().end());
    }
  };
  EXPECT_EQ(verify(kActionHeaders), "");
  EXPECT_EQ(verify(Headers("http://other.example:52311/", "Action Site", "Quillon Test")),
            "class NoAuthorizedSignature (class UnacceptableMastheadType)");
}

}  // namespace
