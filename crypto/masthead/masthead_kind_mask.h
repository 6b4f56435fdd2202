// MastheadKindMask: the kinds of masthead (by the kind of site whose chain
// signed it) that a caller accepts, as a bit mask. Bits 2 and 4 select the
// same policy. Every caller in this program passes 6.
#pragma once

using MastheadKindMask = int;

namespace MastheadKind {
inline constexpr MastheadKindMask kTessarySite = 1;
inline constexpr MastheadKindMask kActionSite = 2;
inline constexpr MastheadKindMask kActionSiteToo = 4;
inline constexpr MastheadKindMask kConsumerSite = 8;
inline constexpr MastheadKindMask kRepositorySite = 16;
}  // namespace MastheadKind
