// NestedEntityStacks: the stages that the masthead readers build for the
// entity levels below the one they read: a MultipartSplitter for a
// multipart/related body, and for a multipart/signed one (RFC 1847) a
// MessageMaker, the SignatureRemover that passes it only the first part,
// and the MultipartSplitter in front of them. Objects keep their addresses
// while deeper levels are added; on an exception the stacks unwind newest
// first.
//
// Every line of a body passes through each level that encloses it, so the
// number of multipart/signed levels is limited: a real masthead has at most
// two signature layers, a few more are read, and a text that nests deeper is
// no masthead. The limit keeps a read linear in the size of the text.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/pipeline/line_receiver.h"
#include "crypto/masthead/object_stack.h"
#include "crypto/mime/message_maker.h"
#include "crypto/mime/message_receiver.h"
#include "crypto/mime/multipart_splitter.h"
#include "crypto/mime/signature_remover.h"

class NestedEntityStacks {
 public:
  // The multipart/signed levels one reader unwraps at most.
  static constexpr std::size_t kMaxSignedLayers = 4;

  // A splitter that hands every part of the body to `parts`.
  LineReceiver& PushMultipart(LineReceiver* parts, std::string_view boundary);
  // Unwraps a multipart/signed body: its first part is read as an entity
  // into `content`, its signatures are dropped. Throws NotAMasthead when
  // kMaxSignedLayers such bodies are unwrapped already.
  LineReceiver& PushSignedContent(MessageReceiver* content, std::string_view boundary);

  // Destroys what PushMultipart or PushSignedContent built last.
  void PopMultipart() noexcept;
  void PopSignedContent() noexcept;

  void Clear() noexcept;

 private:
  ObjectStack<MultipartSplitter> splitters_;
  ObjectStack<MessageMaker> makers_;
  ObjectStack<SignatureRemover> removers_;
};
