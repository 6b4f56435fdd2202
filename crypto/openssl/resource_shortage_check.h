// Whether what OpenSSL queued says the process ran short of a system
// resource: the failures OpenSSL's file loaders drop (a certificate file or
// folder that cannot be opened counts as empty) must not be taken for that
// when there was simply no descriptor or memory left to open it.
#pragma once

#include "base/strings/copied_ustring.h"
#include "win32/win32_types.h"

namespace OpenSSL {

// The Windows error code of a queued code that says the process ran short:
// a system call's failure for want of descriptors or memory (EMFILE, ENFILE,
// ENOMEM) or OpenSSL's own allocation failure; 0 for any other code.
win32::DWORD ShortageCodeOf(unsigned long error) noexcept;

// Takes every code off the calling thread's queue; when one of them says the
// process ran short, throws ResourceShortage for reading `what`. Call it
// inside an ErrorQueueAside opened just before the load it judges, so that
// the queue holds what that load queued and nothing an earlier call left.
void ThrowIfQueueShowsShortage(const UTextRange<UTF8>& what);

}  // namespace OpenSSL
