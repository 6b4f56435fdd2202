// MastheadHeaderSetMaker: routes the value of each known masthead header
// into its field of a bound MastheadHeaderSet, by the header's value kind
// (MastheadHeaderTable). A header that occurs more than once overwrites its
// field, except the list header and the version, whose own rules apply.
// Over-long text values are cut at their field's size; an interval that is
// not in the interval language throws ParsingFailure.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/pipeline/buffer_filler.h"
#include "base/strings/copied_ustring.h"
#include "base/pipeline/data_tee.h"
#include "base/languages/interval_automaton.h"
#include "base/languages/interval_lexer.h"
#include "base/languages/interval_parser.h"
#include "base/pipeline/string_receiver.h"
#include "base/pipeline/text_encoding_data_labeller.h"
#include "base/strings/ustring_receiver.h"
#include "crypto/masthead/guard_receiver_base.h"
#include "crypto/masthead/integer_maker.h"
#include "crypto/masthead/masthead_header_receiver.h"
#include "crypto/masthead/masthead_header_set.h"
#include "crypto/masthead/masthead_period_maker.h"
#include "crypto/masthead/masthead_time_interval_maker.h"
#include "crypto/masthead/version_comparison_maker.h"

class MastheadHeaderSetMaker : public MastheadHeaderReceiver {
 public:
  // The guard sees the relevance value and is reset with the set.
  explicit MastheadHeaderSetMaker(GuardReceiverBase* guard);
  MastheadHeaderSetMaker(const MastheadHeaderSetMaker&) = delete;
  MastheadHeaderSetMaker& operator=(const MastheadHeaderSetMaker&) = delete;

  // Sets the target and stores the reference version in it.
  MastheadHeaderSetMaker& Bind(MastheadHeaderSet* headers, int referenceVersion);

  // The guard's Reset, then the bound set's Reset.
  void Begin() override;
  DataReceiver& HeaderField(std::uint64_t fieldStart, std::string_view name) override;

 private:
  GuardReceiverBase* guard_;
  MastheadHeaderSet* headers_ = nullptr;
  IntegerMaker integer_;
  VersionComparisonMaker version_;
  MastheadPeriodMaker period_;
  IntervalAutomaton intervalAutomaton_;
  IntervalParser intervalParser_;
  IntervalLexer intervalLexer_;
  MastheadTimeIntervalMaker interval_;
  BufferFiller text_;
  StringReceiver string_;
  CopiedUString<UTF8> unbound_;  // the text receiver's target until a value aims it
  UStringReceiver<CopiedUString<UTF8>> ustring_;
  TextEncodingDataLabeller<UTF8> labeller_;
  DataTee2 relevance_;
};
