#include "crypto/masthead/masthead_reader.h"

#include "base/files/file_range_pump.h"
#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/pipeline/const_data_reader.h"
#include "base/pipeline/text_encoding_data_labeller.h"
#include "base/strings/ustring_receiver.h"
#include "crypto/masthead/guard_receiver_base.h"
#include "crypto/masthead/masthead_maker.h"
#include "crypto/masthead/masthead_signature_policy.h"
#include "crypto/masthead/operator_list.h"
#include "crypto/mime/message_maker.h"
#include "crypto/mime/read_message.h"
#include "crypto/mime/signed_message_maker.h"

namespace {

// The reference masthead version of this program's readers.
constexpr int kMastheadVersion = 2;

// The stages of one verified read, with the masthead's header set and
// ranges bound and the policy set up for them.
struct VerifiedRead {
  VerifiedRead(Masthead& masthead, MastheadKindMask mask) : headerMaker(&guard) {
    acceptance = &policy.SetUp(&masthead.headers, mask);
    locator.Bind(&masthead.parts);
    headerMaker.Bind(&masthead.headers, kMastheadVersion);
  }

  GuardReceiverBase guard;
  MastheadSignaturePolicy policy;
  MastheadHeaderSetMaker headerMaker;
  MastheadPartLocator locator;
  SignatureAcceptancePolicy* acceptance = nullptr;
};

// The operators and the unnamed text from the two ranges, whose bytes
// `read` gives.
template <class ReadRange>
void ReadRangedParts(Masthead& masthead, ReadRange read) {
  masthead.operators.clear();
  const MastheadPartRange& operators =
      masthead.parts.ranges[MastheadPartRanges::kOperatorList];
  if (!operators.IsEmpty()) {
    const CopiedUString<UTF8> text = read(operators);
    ParseOperatorList(masthead, text.Text(), true);
  }
  const MastheadPartRange& unnamed = masthead.parts.ranges[MastheadPartRanges::kUnnamedText];
  masthead.unnamedPartText = unnamed.IsEmpty() ? CopiedUString<UTF8>() : read(unnamed);
}

}  // namespace

void ReadSignedMasthead(DataReader& reader, MastheadHeaderSetMaker& headers,
                        MastheadPartLocator& parts, PKCS7SignatureVerifier& verifier,
                        SignatureAcceptancePolicy& policy) {
  MessageMaker partEntities(&parts);
  MastheadMaker masthead;
  masthead.Bind(&headers, &partEntities);
  MessageMaker content(&masthead);
  SignedMessageMaker message;
  message.Bind(&content, &verifier);
  ReadMessage(reader, message);
  verifier.ApplyPolicy(policy);
  verifier.RequireAcceptedSignature();
}

void ReadSignedMastheadFromMemory(const UTextRange<UTF8>& text, MastheadHeaderSetMaker& headers,
                                  MastheadPartLocator& parts, PKCS7SignatureVerifier& verifier,
                                  SignatureAcceptancePolicy& policy) {
  ConstDataReader reader(text);
  ReadSignedMasthead(reader, headers, parts, verifier, policy);
}

void ReadMastheadFromFile(Masthead& masthead, const FileLocation& file, MastheadKindMask mask) {
  // One open for the whole read: the parts come from the file whose
  // signature was verified, whatever the name leads to meanwhile.
  WindowsPlatform::FileReadingPath path(file, false);
  {
    FileReader reader(path, 0);
    VerifiedRead read(masthead, mask);
    ReadSignedMasthead(reader, read.headerMaker, read.locator, masthead.verifier,
                       *read.acceptance);
  }
  ReadRangedParts(masthead, [&path](const MastheadPartRange& range) {
    CopiedUString<UTF8> text;
    UStringReceiver<CopiedUString<UTF8>> receiver(text, range.end - range.begin);
    TextEncodingDataLabeller<UTF8> labeller(&receiver);
    PumpFileRange(path, labeller, range.begin, range.end);
    return text;
  });
}

void ReadMastheadFromMemory(Masthead& masthead, const UTextRange<UTF8>& text,
                            MastheadKindMask mask) {
  {
    VerifiedRead read(masthead, mask);
    ReadSignedMastheadFromMemory(text, read.headerMaker, read.locator, masthead.verifier,
                                 *read.acceptance);
  }
  ReadRangedParts(masthead, [&text](const MastheadPartRange& range) {
    // The ranges were found in this text, so they lie inside it.
    return CopiedUString<UTF8>(text.begin() + range.begin, text.begin() + range.end);
  });
}
