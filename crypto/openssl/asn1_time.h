// Reading an ASN.1 time (UTCTime or GeneralizedTime) into a DateTime.
#pragma once

#include <openssl/asn1.h>

#include "base/time/date_time.h"

namespace OpenSSL {

// The UTC date and time of the value: 13 characters (YYMMDDhhmmssZ, years
// below 50 in the 2000s) or 15 (YYYYMMDDhhmmssZ), digits and a final "Z";
// the length decides, not the ASN.1 type. Throws InvalidASN1_TIME for any
// other form and for a date or time that does not exist.
DateTime ASN1TimeToDateTime(const ASN1_TIME* time);

}  // namespace OpenSSL
