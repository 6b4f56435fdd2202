#include "base/errors/exception_pl.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors/charset_conversion_result.h"
#include "base/errors/current_exception_text.h"
#include "base/strings/debuggable_exception.h"

namespace {

std::string Bytes(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// A class without data, as most of the system's exceptions are.
class ProbeOverflow : public DebuggableException {
 public:
  OXL_EXCEPTION_TYPE_NAME("ProbeOverflow")
};

namespace Sample {
class UsageError : public ExceptionPL {
 public:
  using ExceptionPL::ExceptionPL;
  OXL_EXCEPTION_TYPE_NAME("Sample::UsageError")
};
}  // namespace Sample

// Classes without a message give their type name from both what and Message,
// whatever static type they are reached through.
TEST(Exceptions, TextOfAClassWithoutDataIsItsTypeName) {
  struct Case {
    std::shared_ptr<DebuggableException> exception;
    const char* text;
  };
  const Case cases[] = {
      {std::make_shared<DebuggableException>(), "class DebuggableException"},
      {std::make_shared<ProbeOverflow>(), "class ProbeOverflow"},
      {std::make_shared<StopRequest>(), "class StopRequest"},
      {std::make_shared<NonDumpableDebuggableException>(), "class NonDumpableDebuggableException"},
      {std::make_shared<InvalidTextEncoding>(), "class InvalidTextEncoding"},
  };
  for (const Case& c : cases) {
    const std::exception& standard = *c.exception;
    EXPECT_STREQ(standard.what(), c.text);
    EXPECT_EQ(Bytes(c.exception->Message()), c.text);
  }
  ProbeOverflow original;
  ProbeOverflow copy(original);
  EXPECT_STREQ(copy.what(), "class ProbeOverflow");
}

TEST(Exceptions, EmptyMessageGivesTheDynamicTypeName) {
  struct Case {
    std::shared_ptr<ExceptionPL> exception;
    const char* text;
  };
  const Case cases[] = {
      {std::make_shared<ExceptionPL>(UTextRange<UTF8>()), "class ExceptionPL"},
      {std::make_shared<ExceptionPL>(static_cast<const char*>(nullptr)), "class ExceptionPL"},
      {std::make_shared<CopiedStdException>(""), "class CopiedStdException"},
      {std::make_shared<Sample::UsageError>(UTextRange<UTF8>("")), "class Sample::UsageError"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.exception->Message()), c.text);
    EXPECT_STREQ(c.exception->what(), c.text);
  }
}

TEST(Exceptions, MessageIsUTF8AndWhatIsAnsi) {
  // The ANSI code page is UTF-8 here; what it cannot show is an ill-formed
  // byte, which `what` gives as the replacement character.
  ExceptionPL exception(UTextRange<UTF8>("gr\xC3\xB6\xC3\x9F" "e \xFF!"));
  EXPECT_EQ(Bytes(exception.Message()), "gr\xC3\xB6\xC3\x9F" "e \xFF!");
  EXPECT_STREQ(exception.what(), "gr\xC3\xB6\xC3\x9F" "e \xEF\xBF\xBD!");

  // The const char* constructor takes ANSI text and stores it as UTF-8.
  CopiedStdException copied("bad \xC3( byte");
  EXPECT_EQ(Bytes(copied.Message()), "bad \xEF\xBF\xBD( byte");
  EXPECT_STREQ(copied.what(), "bad \xEF\xBF\xBD( byte");
}

// `what` builds its text once: a pointer handed out stays valid and
// unchanged for the life of the object, whatever later calls do.
TEST(Exceptions, WhatPointerStaysValidAcrossCalls) {
  Sample::UsageError error(UTextRange<UTF8>("missing option \xE2\x80\x9C--url\xE2\x80\x9D"));
  const std::exception& standard = error;
  const char* first = standard.what();
  const char* second = standard.what();
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "missing option \xE2\x80\x9C--url\xE2\x80\x9D");

  // A copy has its own text; the original's pointer is unaffected by it.
  Sample::UsageError copy(error);
  EXPECT_STREQ(copy.what(), first);
  EXPECT_NE(copy.what(), first);
  copy = Sample::UsageError(UTextRange<UTF8>("other"));
  EXPECT_STREQ(copy.what(), "other");
  EXPECT_EQ(standard.what(), first);
  EXPECT_STREQ(first, "missing option \xE2\x80\x9C--url\xE2\x80\x9D");
}

TEST(Exceptions, CurrentExceptionTextForEachKind) {
  struct Case {
    const char* name;
    void (*raise)();
    std::string text;
  };
  const Case cases[] = {
      {"class without data", [] { throw ProbeOverflow(); }, "class ProbeOverflow"},
      {"stop request", [] { throw StopRequest(); }, "class StopRequest"},
      // The UTF-8 message, not the ANSI `what` text.
      {"message", [] { throw ExceptionPL(UTextRange<UTF8>("caf\xC3\xA9 \xFF")); },
       "caf\xC3\xA9 \xFF"},
      {"empty message", [] { throw Sample::UsageError(UTextRange<UTF8>()); },
       "class Sample::UsageError"},
      // A class with its own text gives that text.
      {"charset result", [] { throw WindowsCharacterSetResult(1113, "TranscodeU8ToU16"); },
       "WindowsCharacterSetResult: Error 1113 (No mapping for the Unicode character exists in "
       "the target multi-byte code page.) in TranscodeU8ToU16"},
      // A standard exception's bytes, unchanged.
      {"string out of range",
       [] {
         CopiedUString<UTF8> text("abc");
         text.SetEnd(text.begin() + 65);
       },
       "SetEnd out of range"},
      {"standard bytes", [] { throw std::runtime_error("raw \xFF\xFE bytes"); },
       "raw \xFF\xFE bytes"},
      {"integer", [] { throw 42; }, "No diagnostic message available"},
      {"string literal", [] { throw "text"; }, "No diagnostic message available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.raise();
      ADD_FAILURE() << "nothing thrown";
    } catch (...) {
      EXPECT_EQ(Bytes(CurrentExceptionText()), c.text);
    }
  }
}

// The exception stays the one being handled: it can be rethrown as it was.
TEST(Exceptions, CurrentExceptionTextLeavesTheExceptionAlone) {
  try {
    try {
      throw std::out_of_range("SetEnd out of range");
    } catch (...) {
      EXPECT_EQ(Bytes(CurrentExceptionText()), "SetEnd out of range");
      throw;
    }
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "SetEnd out of range");
  }
}

}  // namespace
