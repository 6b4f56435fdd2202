/*
 * Validates the raw bytes of an ASN.1 time before doing arithmetic on them, so the digit helper
 * needs no checks of its own.
 */
#include "crypto/openssl/asn1_time.h"

#include "crypto/openssl/openssl_errors.h"

namespace OpenSSL {
namespace {

int TwoDigits(const unsigned char* digits) { return (digits[0] - '0') * 10 + (digits[1] - '0'); }

}  // namespace

DateTime ASN1TimeToDateTime(const ASN1_TIME* time) {
  if (time == nullptr) throw InvalidASN1_TIME();
  const unsigned char* data = ASN1_STRING_get0_data(time);
  const int length = ASN1_STRING_length(time);
  if (data == nullptr || (length != 13 && length != 15) || data[length - 1] != 'Z') {
    throw InvalidASN1_TIME();
  }
  for (int i = 0; i < length - 1; ++i) {
    if (data[i] < '0' || data[i] > '9') throw InvalidASN1_TIME();
  }
  // Skips the century digits of the long form: length 15 gives data + 2, length 13 gives data, so
  // the same offsets serve both.
  const unsigned char* q = data + length - 13;
  // A short value starting 49 gives 2049, one starting 50 gives 1950.
  const int century = length == 13 ? (q[0] < '5' ? 20 : 19) : TwoDigits(data);
  DateTime result;
  result.date.year = century * 100 + TwoDigits(q);
  result.date.month = TwoDigits(q + 2);
  result.date.day = static_cast<std::uint8_t>(TwoDigits(q + 4));
  result.time.hour = static_cast<std::uint8_t>(TwoDigits(q + 6));
  result.time.minute = static_cast<std::uint8_t>(TwoDigits(q + 8));
  result.time.second = static_cast<std::uint8_t>(TwoDigits(q + 10));
  result.zone = TimeZone::FromSeconds(0);
  // The digit test lets month 13 through; this rejects it.
  if (!result.IsValid()) throw InvalidASN1_TIME();
  return result;
}

}  // namespace OpenSSL
