/*
 * Pins down what a field receiver hands out when nothing is overridden, and what text the
 * pipeline's exceptions carry. The first test compares addresses, because a default must be the
 * one shared ignoring receiver and not merely an equal one. The second reads each exception
 * through its base class, as a C string and as a UTF-8 range.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/errors/data_overflow.h"
#include "base/pipeline/buffer_filler.h"
#include "base/pipeline/data_reader.h"
#include "base/pipeline/ignore_receivers.h"
#include "base/pipeline/structured_field_receiver.h"

namespace {

TEST(StructuredFieldReceiver, DefaultsIgnoreEveryToken) {
  StructuredFieldReceiver plain;
  DataReceiver* ignore = &IgnoreDataReceiver::Instance();
  EXPECT_EQ(&plain.Atom(), ignore);
  EXPECT_EQ(&plain.QuotedString(), ignore);
  EXPECT_EQ(&plain.DomainLiteral(), ignore);
  EXPECT_EQ(&plain.Comment(), ignore);
  EXPECT_EQ(plain.ExtraDelimiters(), nullptr);

  // A quoted string goes wherever the object sends atoms.
  struct AtomKeeper : StructuredFieldReceiver {
    DataReceiver& Atom() override { return atoms; }
    IgnoreDataReceiver atoms;
  } keeper;
  // The atoms member is a different object from the shared instance, so this holds only if the
  // default QuotedString goes through the virtual Atom.
  EXPECT_EQ(&keeper.QuotedString(), &keeper.atoms);
  EXPECT_EQ(&keeper.Comment(), ignore);
}

TEST(PipelineExceptions, TextIsTheClassName) {
  NoMoreData noMoreData;
  NullBufferFiller nullBufferFiller;
  DataOverflow dataOverflow;
  struct Row {
    const char* expected;
    const DebuggableException* exception;
  } rows[] = {
      {"class NoMoreData", &noMoreData},
      {"class NullBufferFiller", &nullBufferFiller},
      {"class DataOverflow", &dataOverflow},
  };
  for (const Row& row : rows) {
    EXPECT_STREQ(row.exception->what(), row.expected);
    UTextRange<UTF8> message = row.exception->Message();
    EXPECT_EQ(std::string(message.begin(), message.end()), row.expected);
  }
}

}  // namespace
