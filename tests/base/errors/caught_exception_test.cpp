// Capturing the exception being handled and raising it again later, through
// the process-wide list of translators.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/errors/exception_translators.h"
#include "base/errors/windows_error.h"

namespace {

std::string Bytes(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// Stand-ins for the classes of the code above the core whose translators are
// registered at start-up (Signature) and on first use (Revocation, Masthead).
class SignatureFailure : public ExceptionPL {
 public:
  using ExceptionPL::ExceptionPL;
  OXL_EXCEPTION_TYPE_NAME("SignatureFailure")
};
class Revocation : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("Revocation")
};
class MastheadType : public ExceptionPL {
 public:
  using ExceptionPL::ExceptionPL;
  OXL_EXCEPTION_TYPE_NAME("MastheadType")
};
// Its translator fails while making the box, as an exhausted heap would.
class Unboxable : public ExceptionPL {
 public:
  using ExceptionPL::ExceptionPL;
  OXL_EXCEPTION_TYPE_NAME("Unboxable")
};
void FailToBoxUnboxable(std::unique_ptr<CaughtException>&) {
  try {
    throw;
  } catch (const Unboxable&) {
    throw std::bad_alloc();
  }
}

const ExceptionTranslator kStandard = &TranslateException<std::exception>;

// The registrations a program makes: the start-up's, then the first-use ones
// of the code above the core, each after the standard translator again.
void RegisterTranslators() {
  const ExceptionTranslator startUp[] = {&TranslateException<SignatureFailure>};
  RegisterCoreExceptionTranslators(startUp);
  for (ExceptionTranslator firstUse :
       {&TranslateException<Revocation>, &TranslateException<MastheadType>, &FailToBoxUnboxable}) {
    RegisterExceptionTranslator(kStandard);
    RegisterExceptionTranslator(firstUse);
  }
}

class Capture : public testing::Test {
 protected:
  void SetUp() override { RegisterTranslators(); }
};

template <class Raise>
std::unique_ptr<CaughtException> Captured(Raise raise) {
  try {
    raise();
  } catch (...) {
    return CaptureCurrentException();
  }
  ADD_FAILURE() << "nothing thrown";
  return nullptr;
}

TEST_F(Capture, TranslatorsAreInStartUpOrderAndRepeatsAreIgnored) {
  const std::vector<ExceptionTranslator> expected = {
      kStandard,
      &TranslateException<SignatureFailure>,
      &TranslateException<Windows::Error>,
      &TranslateException<StopRequest>,
      &TranslateException<Revocation>,
      &TranslateException<MastheadType>,
      &FailToBoxUnboxable,
  };
  EXPECT_EQ(*ExceptionTranslators(), expected);
  RegisterTranslators();
  RegisterExceptionTranslator(&TranslateException<Windows::Error>);
  RegisterExceptionTranslator(nullptr);
  EXPECT_EQ(*ExceptionTranslators(), expected);
}

// Each row: what is thrown, the class the box throws again, and the texts
// of the box and of the exception it throws.
TEST_F(Capture, BoxesRethrowTheirClassWithTheTexts) {
  struct Case {
    const char* name;
    void (*raise)();
    const char* rethrownClass;
    std::string message;
    std::string what;
  };
  const std::string accessDenied("Windows Error 0x5: Access is denied.\0", 37);
  const Case cases[] = {
      {"standard exception", [] { throw std::runtime_error("raw \xC3( bytes"); },
       "class CopiedStdException", "raw \xEF\xBF\xBD( bytes", "raw \xEF\xBF\xBD( bytes"},
      // A class of the system without a translator of its own keeps only its
      // what() text, taken back to UTF-8.
      {"message without translator",
       [] { throw ExceptionPL(UTextRange<UTF8>("gr\xC3\xBC\xC3\x9F")); },
       "class CopiedStdException", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
      {"class without data", [] { throw NonDumpableDebuggableException(); },
       "class CopiedStdException", "class NonDumpableDebuggableException",
       "class NonDumpableDebuggableException"},
      {"Windows error", [] { throw Windows::Error(5); }, "class Windows::Error", accessDenied,
       accessDenied.substr(0, 36)},
      {"stop request", [] { throw StopRequest(); }, "class StopRequest", "class StopRequest",
       "class StopRequest"},
      {"start-up translator", [] { throw SignatureFailure(UTextRange<UTF8>("bad signer")); },
       "class SignatureFailure", "bad signer", "bad signer"},
      {"first-use translator", [] { throw Revocation(); }, "class Revocation", "class Revocation",
       "class Revocation"},
      {"translator failing to box", [] { throw Unboxable(UTextRange<UTF8>("kept")); },
       "class CopiedStdException", "kept", "kept"},
      {"integer", [] { throw 42; }, "class ExceptionCannotBeCopied",
       "class ExceptionCannotBeCopied", "class ExceptionCannotBeCopied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CaughtException> box = Captured(c.raise);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Bytes(box->Message()), c.message);
    EXPECT_STREQ(box->What(), c.what.c_str());
    try {
      box->Rethrow();
    } catch (const DebuggableException& rethrown) {
      EXPECT_STREQ(rethrown.TypeName(), c.rethrownClass);
      EXPECT_EQ(Bytes(rethrown.Message()), c.message);
    }
    // The box can be raised again and again.
    EXPECT_THROW(box->Rethrow(), DebuggableException);
  }
}

TEST_F(Capture, WindowsErrorKeepsCodeAndModuleAndComposesItsTextAnew) {
  const win32::HMODULE module = reinterpret_cast<win32::HMODULE>(0x7000);
  const std::unique_ptr<CaughtException> box = Captured([&] { throw Windows::Error(87, module); });
  auto* typed = dynamic_cast<CaughtExceptionOfType<Windows::Error>*>(box.get());
  ASSERT_NE(typed, nullptr);
  try {
    box->Rethrow();
  } catch (const Windows::Error& error) {
    EXPECT_EQ(error.Code(), 87u);
    EXPECT_EQ(error.Module(), module);
    EXPECT_NE(error.Message().begin(), typed->Held().Message().begin());
    EXPECT_EQ(Bytes(error.Message()),
              std::string("Windows Error 0x57: The parameter is incorrect.\0", 48));
  }
}

// A stop carried past clean-up code is raised again as a stop, though the
// standard translator would take it as well.
TEST_F(Capture, StopRequestIsBoxedAsItselfAndRaisedUnchanged) {
  std::unique_ptr<CaughtException> pending;
  try {
    throw StopRequest();
  } catch (...) {
    pending = CaptureCurrentException();
  }
  EXPECT_NE(dynamic_cast<CaughtExceptionOfType<StopRequest>*>(pending.get()), nullptr);
  EXPECT_THROW(pending->Rethrow(), StopRequest);
}

// Captures on several threads at once, while registrations go on, all get
// their own class back.
TEST_F(Capture, ThreadsCaptureOneAfterTheOther) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&wrong, t] {
      for (int i = 0; i < 200; ++i) {
        RegisterExceptionTranslator(kStandard);
        const bool stop = (i + t) % 2 == 0;
        const std::unique_ptr<CaughtException> box =
            stop ? Captured([] { throw StopRequest(); })
                 : Captured([] { throw Windows::Error(5); });
        if (stop != (dynamic_cast<CaughtExceptionOfType<StopRequest>*>(box.get()) != nullptr)) {
          ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
