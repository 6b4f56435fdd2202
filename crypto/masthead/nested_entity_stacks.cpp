/*
 * Builds and tears down the stages for nested entity levels on three parallel stacks. Each stage
 * holds a pointer to the one it feeds, so the receiving stage is built first and destroyed last.
 * Pops must mirror the pushes, because both kinds of level share the splitter stack.
 */
#include "crypto/masthead/nested_entity_stacks.h"

#include "crypto/masthead/not_a_masthead.h"

LineReceiver& NestedEntityStacks::PushMultipart(LineReceiver* parts, std::string_view boundary) {
  return splitters_.Push(parts, boundary);
}

LineReceiver& NestedEntityStacks::PushSignedContent(MessageReceiver* content,
                                                    std::string_view boundary) {
  // Checked before anything is pushed, so a refused fifth layer leaves the stacks as they were.
  if (makers_.Count() >= kMaxSignedLayers) throw NotAMasthead();
  MessageMaker& maker = makers_.Push(content);
  SignatureRemover& remover = removers_.Push(&maker);
  return splitters_.Push(&remover, boundary);
}

void NestedEntityStacks::PopMultipart() noexcept { splitters_.Pop(); }

void NestedEntityStacks::PopSignedContent() noexcept {
  splitters_.Pop();
  removers_.Pop();
  makers_.Pop();
}

void NestedEntityStacks::Clear() noexcept {
  splitters_.Clear();
  removers_.Clear();
  makers_.Clear();
}
