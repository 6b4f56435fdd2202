/*
 * Picks, by a header's row in the table, the receiver that will write its value into the bound
 * set. The receivers are members re-aimed for each header, so one value must be finished before
 * HeaderField is called again. Bind must come before Begin and HeaderField, which use the set
 * pointer unchecked.
 */
#include "crypto/masthead/masthead_header_set_maker.h"

#include "base/pipeline/data_filter.h"
#include "base/pipeline/ignore_receivers.h"
#include "crypto/masthead/masthead_header_table.h"

MastheadHeaderSetMaker::MastheadHeaderSetMaker(GuardReceiverBase* guard)
    : guard_(guard),
      intervalParser_(intervalAutomaton_),
      intervalLexer_(intervalParser_),
      interval_(intervalLexer_, intervalAutomaton_),
      ustring_(unbound_, 256),
      labeller_(&ustring_) {
  // The tee is wired once: later aims change only the target of ustring_, which sits behind the
  // labeller.
  relevance_.Attach(*guard_, labeller_);
}

MastheadHeaderSetMaker& MastheadHeaderSetMaker::Bind(MastheadHeaderSet* headers,
                                                     int referenceVersion) {
  headers_ = headers;
  headers_->referenceMastheadVersion = referenceVersion;
  return *this;
}

void MastheadHeaderSetMaker::Begin() {
  guard_->Reset();
  headers_->Reset();
}

DataReceiver& MastheadHeaderSetMaker::HeaderField(std::uint64_t, std::string_view name) {
  const MastheadHeaderRow* row = FindMastheadHeader(name);
  if (row == nullptr) return IgnoreDataReceiver::Instance();
  MastheadHeaderSet& set = *headers_;
  switch (row->kind) {
    case MastheadValueKind::kList:
      // A repeat moves the earlier value to the list before the field is refilled: a, b, c leave a
      // and b in the list and c in the field. An empty earlier value is not listed.
      if (!set.actionLockOmitSite.IsEmpty()) {
        std::string_view last = set.actionLockOmitSite.Text();
        set.actionLockOmitSites.emplace_back(
            UTextRange<UTF8>(last.data(), last.data() + last.size()));
        set.actionLockOmitSite.Clear();
      }
      [[fallthrough]];
    case MastheadValueKind::kText:
      return text_.Attach(row->text(set), DataFilter::Identity());
    case MastheadValueKind::kString:
      return string_.SetReceiver(&(set.*(row->string)));
    case MastheadValueKind::kTlsCiphers:
      ustring_.Aim(set.tlsCiphers);
      return labeller_;
    case MastheadValueKind::kRelevance:
      // Only the text target is set here; the tee already feeds the guard too.
      ustring_.Aim(set.relevance);
      return relevance_;
    case MastheadValueKind::kInteger:
      return integer_.Aim(&(set.*(row->integer)));
    case MastheadValueKind::kVersion:
      return version_.Aim(set.referenceMastheadVersion, &(set.*(row->integer)));
    case MastheadValueKind::kPeriod:
      return period_.Aim(&(set.*(row->duration)));
    case MastheadValueKind::kInterval:
      return interval_.Aim(&(set.*(row->duration)));
  }
  return IgnoreDataReceiver::Instance();
}
