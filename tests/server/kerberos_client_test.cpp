// The Kerberos client's exchange over a fake token maker: what it asks of the
// security package, and the values it makes of the answers.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "server/kerberos_client.h"

namespace {

std::string StringOf(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }
UTextRange<UTF8> Text(const std::string& text) { return UTextRange<UTF8>(std::string_view(text)); }

// Hands out numbered handles, answers each step from a script and records
// every call.
class FakeTokenMaker : public SecurityPackage {
 public:
  // A step scripted with two values leaves fail false; a third value of true makes the step throw.
  struct Step {
    bool complete;
    std::vector<std::uint8_t> token;
    bool fail = false;
  };
  std::vector<Step> script;
  std::vector<std::string> calls;
  std::vector<std::vector<std::uint8_t>> inputs;
  // Holds the flags of the latest step only; each step overwrites them.
  std::uint32_t requirements = 0;
  int nextHandle = 1;

  void* AcquireCredentialsHandle(const UTextRange<UTF8>& principal, const UTextRange<UTF8>& package,
                                 std::uint32_t use) override {
    calls.push_back("acquire '" + StringOf(principal) + "' " + StringOf(package) + " " + std::to_string(use));
    return Handle();
  }
  // The call is logged before a context is assigned, so the first step of an exchange reads "new"
  // and later ones show the handle's number. The context is set before the script is consulted, so
  // even a step that throws leaves the caller holding a handle it must release.
  bool InitializeSecurityContext(void* credentials, void*& context, const UTextRange<UTF8>& target,
                                 std::uint32_t asked, const std::vector<std::uint8_t>* input,
                                 std::vector<std::uint8_t>& output) override {
    calls.push_back("step " + Name(credentials) + " " + (context ? Name(context) : "new") + " " + StringOf(target));
    requirements = asked;
    // A null input is recorded as an empty vector. This keeps one entry per step, but a missing
    // input and an empty one look the same here.
    inputs.push_back(input ? *input : std::vector<std::uint8_t>{});
    if (context == nullptr) context = Handle();
    // A client that takes more steps than were scripted gets std::out_of_range from at(), not a
    // made-up answer.
    const Step step = script.at(steps_++);
    if (step.fail) throw std::runtime_error("step refused");
    output = step.token;
    return step.complete;
  }
  void DeleteSecurityContext(void* context) noexcept override { calls.push_back("delete " + Name(context)); }
  void FreeCredentialsHandle(void* credentials) noexcept override { calls.push_back("free " + Name(credentials)); }

 private:
  std::size_t steps_ = 0;
  // Credentials and contexts draw from one counter, so the first credentials are 1 and the first
  // context is 2. Counting starts at 1 because a null context means that none exists yet. The
  // pointers are only numbers and must not be dereferenced.
  void* Handle() { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(nextHandle++)); }
  static std::string Name(void* handle) { return std::to_string(reinterpret_cast<std::uintptr_t>(handle)); }
};

const ServicePrincipalName kPrincipal(Text("HTTP/server.example:52311/quillon"));

TEST(KerberosClient, FirstStepThatContinuesGivesTheBase64Token) {
  FakeTokenMaker maker;
  maker.script = {{false, {'t', 'o', 'k'}}, {true, {}}};
  {
    // The inner block ends the client's life before the calls are compared, so that the log
    // includes the releases made by its destructor.
    KerberosClient client(maker);
    const AuthorizationValue first = client.MakeAuthorization(kPrincipal, nullptr);
    EXPECT_EQ(StringOf(first.Scheme()), "Kerberos");
    // The three bytes of "tok" become four Base64 characters, with no padding.
    EXPECT_EQ(StringOf(first.Token()), "dG9r");
    EXPECT_EQ(StringOf(first.HeaderValue()), "Kerberos dG9r");
    // The flag follows the step's result: false while the exchange continues, true once a step
    // completes.
    EXPECT_FALSE(first.Flag());
    // Mutual authentication, confidentiality, integrity, delegation, a
    // connection, and the package's own buffers.
    EXPECT_EQ(maker.requirements, 0x10913u);

    // The server's answer goes into the same context.
    const AuthorizationValue answer(Text("Kerberos"), Text("YW5zd2Vy"), false);
    const AuthorizationValue second = client.MakeAuthorization(kPrincipal, &answer);
    EXPECT_TRUE(second.Flag());
    EXPECT_EQ(StringOf(second.HeaderValue()), "Kerberos ");
    ASSERT_EQ(maker.inputs.size(), 2u);
    EXPECT_TRUE(maker.inputs[0].empty());
    // "YW5zd2Vy" is Base64 for "answer": the client decodes the server's token before passing it
    // on.
    EXPECT_EQ(std::string(maker.inputs[1].begin(), maker.inputs[1].end()), "answer");
  }
  // The credentials are acquired once and serve both steps. The context is deleted before the
  // credentials it was made with are freed.
  EXPECT_EQ(maker.calls, (std::vector<std::string>{
                             "acquire '' Kerberos 3",
                             "step 1 new HTTP/server.example:52311/quillon",
                             "step 1 2 HTTP/server.example:52311/quillon",
                             "delete 2",
                             "free 1",
                         }));
}

TEST(KerberosClient, FirstStepThatCompletesSendsAnEmptyToken) {
  FakeTokenMaker maker;
  // The script supplies a token along with completion to show that the client drops it: the header
  // value ends after the scheme and a space.
  maker.script = {{true, {'i', 'g', 'n', 'o', 'r', 'e', 'd'}}};
  KerberosClient client(maker);
  const AuthorizationValue value = client.MakeAuthorization(kPrincipal, nullptr);
  EXPECT_TRUE(value.Flag());
  EXPECT_EQ(StringOf(value.Token()), "");
  EXPECT_EQ(StringOf(value.HeaderValue()), "Kerberos ");
}

TEST(KerberosClient, AFailedStepReleasesTheHandlesItWasGiven) {
  FakeTokenMaker maker;
  // The first step continues and leaves handles 1 and 2 held; the second throws.
  maker.script = {{false, {1}}, {false, {}, true}};
  KerberosClient client(maker);
  client.MakeAuthorization(kPrincipal, nullptr);
  const AuthorizationValue forged(Text("Kerberos"), Text("Zm9yZ2Vk"), false);
  EXPECT_THROW(client.MakeAuthorization(kPrincipal, &forged), std::runtime_error);
  // Both handles are already released when the exception reaches the caller, the context first,
  // without waiting for the client's destructor.
  EXPECT_EQ(maker.calls.back(), "free 1");
  EXPECT_EQ(maker.calls[maker.calls.size() - 2], "delete 2");
  client.ReleaseHandles();  // nothing is released twice
  EXPECT_EQ(maker.calls.back(), "free 1");
}

TEST(SecurityHandles, ReleaseFreesOnlyWhatIsHeld) {
  FakeTokenMaker maker;
  // The handle values 7 and 8 are arbitrary numbers that can be recognised in the log. With a null
  // context, no delete call may appear.
  SecurityHandles credentialsOnly(reinterpret_cast<void*>(7), nullptr, true);
  ReleaseSecurityHandles(maker, credentialsOnly);
  EXPECT_EQ(maker.calls, std::vector<std::string>{"free 7"});
  EXPECT_FALSE(credentialsOnly.CredentialsHeld());

  maker.calls.clear();
  SecurityHandles both(reinterpret_cast<void*>(7), reinterpret_cast<void*>(8), false);
  SecurityHandles moved(std::move(both));
  // Moving empties the source, so releasing both objects below logs each handle once. If the
  // source kept its handles, the log would show "delete 8" and "free 7" twice.
  EXPECT_FALSE(both.CredentialsHeld() || both.ContextHeld());
  ReleaseSecurityHandles(maker, both);
  ReleaseSecurityHandles(maker, moved);
  EXPECT_EQ(maker.calls, (std::vector<std::string>{"delete 8", "free 7"}));
}

}  // namespace
