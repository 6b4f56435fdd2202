/*
 * Gives the hooks do-nothing defaults, so a derived guard overrides just those it needs.
 */
#include "crypto/masthead/guard_receiver_base.h"

void GuardReceiverBase::Begin() {}
void GuardReceiverBase::Receive(const std::uint8_t*, const std::uint8_t*) {}
void GuardReceiverBase::End() {}
void GuardReceiverBase::Reset() {}
void GuardReceiverBase::Enter() {}
void GuardReceiverBase::Leave() {}
bool GuardReceiverBase::Permits() { return true; }
