/*
 * Asks an OCSP responder about one certificate and turns its answer into a status and a validity
 * period. CheckOCSPStatus finds the responder's URL, connects, sends the request, and verifies the
 * response before it reads the status from it. The socket is non-blocking: Connect and Exchange
 * repeat their OpenSSL call and let WaitOn sleep in between, both against one deadline fixed
 * before connecting. Failed steps end in Fail, whose text takes in OpenSSL's queued error.
 * FindRootCertificate is separate and searches a verify store by name.
 */
#include "http/ocsp_status_check.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/http.h>
#include <openssl/ocsp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "base/errors/exception_pl.h"
#include "base/format/format_arguments.h"
#include "base/format/format_string.h"
#include "base/time/clocks.h"
#include "base/time/date_time.h"
#include "win32/sockets.h"

namespace {

// Clock skew allowed between the responder and this machine, in seconds.
constexpr long kValiditySkew = 300;
constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
constexpr std::int64_t kMicrosecondsPerMillisecond = 1'000;

// Makes a free function part of the pointer's type, so the unique_ptr aliases below need no
// deleter object passed to them.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const noexcept { Free(p); }
};
// OPENSSL_free is a macro and cannot be a template argument, hence this wrapper.
void FreeString(char* text) { OPENSSL_free(text); }
void FreeEmailStack(STACK_OF(OPENSSL_STRING)* list) { X509_email_free(list); }

using BIOPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using RequestPtr = std::unique_ptr<OCSP_REQUEST, Deleter<OCSP_REQUEST, OCSP_REQUEST_free>>;
using ResponsePtr = std::unique_ptr<OCSP_RESPONSE, Deleter<OCSP_RESPONSE, OCSP_RESPONSE_free>>;
using BasicPtr = std::unique_ptr<OCSP_BASICRESP, Deleter<OCSP_BASICRESP, OCSP_BASICRESP_free>>;
using RequestContextPtr =
    std::unique_ptr<OSSL_HTTP_REQ_CTX, Deleter<OSSL_HTTP_REQ_CTX, OSSL_HTTP_REQ_CTX_free>>;
using TextPtr = std::unique_ptr<char, Deleter<char, FreeString>>;
using URLListPtr = std::unique_ptr<STACK_OF(OPENSSL_STRING), Deleter<STACK_OF(OPENSSL_STRING), FreeEmailStack>>;

// Never returns, so code after a failed test may rely on what was tested.
[[noreturn]] void Fail(const char* head, const std::string& server, bool intermediate) {
  throw ExceptionPL(UTextRange<UTF8>(std::string_view(RevocationSubject(head, server, intermediate))));
}

// The steady clock's reading timeLimit microseconds from now (one second
// for a limit of 0 or less), held at the end of its range.
std::int64_t DeadlineIn(std::int64_t timeLimit) {
  const std::int64_t now = CurrentMonotonicTime();
  const std::int64_t limit = timeLimit > 0 ? timeLimit : kMicrosecondsPerSecond;
  // Compares by subtraction because now + limit could overflow before any test of the sum.
  return limit > std::numeric_limits<std::int64_t>::max() - now
             ? std::numeric_limits<std::int64_t>::max()
             : now + limit;
}

// Waits until the BIO's socket is ready for what the BIO's last call wanted
// (reading, or else writing) or the deadline passes, the time left read anew
// from the steady clock; false when the deadline passed first or the wait
// failed.
bool WaitOn(BIO* connection, std::int64_t deadline) {
  int socket = -1;
  // Without a socket there is nothing to wait for, so the caller gives up instead of looping.
  if (BIO_get_fd(connection, &socket) <= 0 || socket < 0) return false;
  for (;;) {
    const std::int64_t left = deadline - CurrentMonotonicTime();
    if (left <= 0) return false;
    // Rounds up, so 1500 microseconds left wait 2 milliseconds and 1 microsecond waits 1. Rounding
    // down would turn the last fraction into waits of 0 and a busy loop. The cap keeps the value
    // within the range of the wait's argument; a longer deadline just takes several rounds.
    const std::int64_t milliseconds = std::min<std::int64_t>(
        (left + kMicrosecondsPerMillisecond - 1) / kMicrosecondsPerMillisecond, INT32_MAX);
    const int ready = win32::WaitForSocket(socket, !BIO_should_read(connection),
                                           static_cast<win32::DWORD>(milliseconds));
    // A result of 0 goes round again, where the deadline decides whether time is really up; a
    // negative one counts as failure.
    if (ready != 0) return ready > 0;
  }
}

// Connects the non-blocking BIO by the deadline.
bool Connect(BIO* connection, std::int64_t deadline) {
  for (;;) {
    // Each call resumes the connection attempt where the last one stopped. Only a retry condition
    // is worth waiting for; any other failure ends the attempt at once.
    if (BIO_do_connect(connection) > 0) return true;
    if (!BIO_should_retry(connection) || !WaitOn(connection, deadline)) return false;
  }
}

// The instant of an answer's time, microseconds since 1970 UTC.
TimePoint AnswerTime(const ASN1_GENERALIZEDTIME* time) {
  tm broken{};
  if (ASN1_TIME_to_tm(time, &broken) != 1) {
    throw ExceptionPL(UTextRange<UTF8>("The OCSP response holds a time that cannot be read"));
  }
  // tm counts months from 0 and years from 1900: March 2025 arrives as tm_mon 2 and tm_year 125.
  // The offset of 0 seconds reads the fields as UTC.
  return ToTimePoint(DateTime(Date{static_cast<std::uint8_t>(broken.tm_mday), broken.tm_mon + 1,
                                   broken.tm_year + 1900},
                              TimeOfDay{static_cast<std::uint8_t>(broken.tm_hour),
                                        static_cast<std::uint8_t>(broken.tm_min),
                                        static_cast<std::uint8_t>(broken.tm_sec)},
                              TimeZone::FromSeconds(0)));
}

// Sends the request and reads the response within the deadline; null when
// the exchange failed or ran out of time.
OCSP_RESPONSE* Exchange(BIO* connection, const char* host, const char* path, OCSP_REQUEST* request,
                        std::int64_t deadline) {
  // The request is left null here because the header lines have to be added before the body;
  // OSSL_HTTP_REQ_CTX_set1_req puts it in last.
  RequestContextPtr context(OCSP_sendreq_new(connection, path, nullptr, -1));
  if (context == nullptr ||
      !OSSL_HTTP_REQ_CTX_add1_header(context.get(), "Accept", "application/ocsp-response") ||
      !OSSL_HTTP_REQ_CTX_add1_header(context.get(), "Host", host) ||
      !OSSL_HTTP_REQ_CTX_set1_req(context.get(), "application/ocsp-request",
                                  ASN1_ITEM_rptr(OCSP_REQUEST),
                                  reinterpret_cast<const ASN1_VALUE*>(request))) {
    return nullptr;
  }
  OCSP_RESPONSE* response = nullptr;
  for (;;) {
    // A result of -1 means the exchange is unfinished and may be retried when the BIO says so.
    // Other results end the loop, and response is still null unless a whole answer was read and
    // decoded.
    const int result = OCSP_sendreq_nbio(&response, context.get());
    if (result != -1 || !BIO_should_retry(connection)) break;
    if (!WaitOn(connection, deadline)) break;
  }
  return response;
}

}  // namespace

std::string RevocationSubject(const char* head, const std::string& server, bool intermediate) {
  std::string text = head;
  text += intermediate ? " an intermediate certificate of " : " the server certificate of ";
  text += server;
  text += ".";
  // Peeking leaves the queue as it was. ERR_error_string_n cuts a long text to the buffer and
  // terminates it.
  const unsigned long error = ERR_peek_error();
  if (error != 0) {
    char buffer[256];
    ERR_error_string_n(error, buffer, sizeof buffer);
    text += " Error: <";
    text += buffer;
    text += ">.";
  }
  return text;
}

std::int32_t CheckOCSPStatus(X509* certificate, X509* issuer, STACK_OF(X509)* chain,
                             X509_STORE* store, const std::string& server, bool intermediate,
                             std::int64_t timeLimit, OCSPCache::Period& period) {
  const URLListPtr urls(X509_get1_ocsp(certificate));
  if (urls == nullptr || sk_OPENSSL_STRING_num(urls.get()) == 0) {
    Fail("Unable to get the OCSP URL from", server, intermediate);
  }
  // The test above ensures at least one entry, so the index is valid: with three URLs it is 2. The
  // text belongs to the list, so urls must live as long as url is used.
  const char* url = sk_OPENSSL_STRING_value(urls.get(), sk_OPENSSL_STRING_num(urls.get()) - 1);
  char* host = nullptr;
  char* port = nullptr;
  char* path = nullptr;
  // Whether the URL asked for TLS is ignored: the request goes in plain HTTP.
  if (!OSSL_HTTP_parse_url(url, nullptr, nullptr, &host, &port, nullptr, &path, nullptr, nullptr)) {
    // The temporary string lives until the whole call ends, long enough for Fail to copy its text
    // into the message.
    Fail((std::string("Unable to parse the OCSP responder URL <") + url + "> from").c_str(), server,
         intermediate);
  }
  // The parser allocated these three strings; from here on they are freed on every way out,
  // exceptions included, while the raw pointers stay usable.
  const TextPtr hostText(host), portText(port), pathText(path);

  // Taken once, before connecting, so that both phases share the limit: of 3 seconds, a connect
  // that takes 2 leaves 1 for the exchange.
  const std::int64_t deadline = DeadlineIn(timeLimit);
  const BIOPtr connection(BIO_new_connect(host));
  if (connection == nullptr) Fail("Unable to get the OCSP response for", server, intermediate);
  BIO_set_conn_port(connection.get(), port);
  // Must come before Connect: on a blocking socket the calls would not return to let the deadline
  // be tested.
  BIO_set_nbio(connection.get(), 1);
  if (!Connect(connection.get(), deadline)) {
    Fail("Unable to get the OCSP response for", server, intermediate);
  }

  const RequestPtr request(OCSP_REQUEST_new());
  OCSP_CERTID* id = OCSP_cert_to_id(EVP_sha1(), certificate, issuer);
  if (id == nullptr) Fail("Unable to get the certID from", server, intermediate);
  // On success the request takes over id, which is still used below to find the answer, so request
  // must outlive that lookup. On failure id still belongs to this function and is freed by hand.
  if (request == nullptr || OCSP_request_add0_id(request.get(), id) == nullptr) {
    OCSP_CERTID_free(id);
    Fail("Unable to add certID to OCSP request for", server, intermediate);
  }

  const ResponsePtr response(Exchange(connection.get(), host, path, request.get(), deadline));
  if (response == nullptr) Fail("Unable to get the OCSP response for", server, intermediate);
  // This is the responder's verdict on the request as a whole, not the certificate's status, which
  // is read further down.
  if (OCSP_response_status(response.get()) != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
    Fail("The OCSP response status is not OK for", server, intermediate);
  }
  const BasicPtr basic(OCSP_response_get1_basic(response.get()));
  if (basic == nullptr) Fail("Got NULL basic OCSP response for", server, intermediate);
  // The result can also be negative on an error, so only 1 passes. This has to precede reading the
  // status, which means nothing until the signature is verified.
  if (OCSP_basic_verify(basic.get(), chain, store, 0) != 1) {
    Fail("OCSP response verify failed for", server, intermediate);
  }
  int status = V_OCSP_CERTSTATUS_UNKNOWN;
  int reason = 0;
  // These pointers will point into basic and are not freed here.
  ASN1_GENERALIZEDTIME* revoked = nullptr;
  ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
  ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
  if (OCSP_resp_find_status(basic.get(), id, &status, &reason, &revoked, &thisUpdate,
                            &nextUpdate) != 1) {
    Fail("Unable to get the status in the OCSP response for", server, intermediate);
  }
  // The -1 sets no limit on how old thisUpdate may be. A null nextUpdate is accepted.
  if (OCSP_check_validity(thisUpdate, nextUpdate, kValiditySkew, -1) != 1) {
    Fail("The OCSP response is outside its validity period for", server, intermediate);
  }
  const std::int64_t skew = kValiditySkew * kMicrosecondsPerSecond;
  // An answer from 12:00 to 18:00 holds here from 11:55 to 18:05. Narrowing, not assigning, lets a
  // caller pass one period through several checks and end with the part common to all. Without a
  // nextUpdate the end stays as it was.
  period.Narrow(AnswerTime(thisUpdate) - skew,
                nextUpdate != nullptr ? AnswerTime(nextUpdate) + skew
                                      : std::numeric_limits<TimePoint>::max());
  // The numbers returned match OCSPCache's kNotRevoked, kRevoked and kUnknown.
  switch (status) {
    case V_OCSP_CERTSTATUS_GOOD: return 0;
    case V_OCSP_CERTSTATUS_REVOKED: return 1;
    default: return 2;
  }
}

X509* FindRootCertificate(X509_STORE_CTX* storeContext, const X509_NAME* issuerName,
                          const std::string& server) {
  // The list and a reference to each certificate in it belong to this function and must be
  // released on each path.
  STACK_OF(X509)* all = X509_STORE_get1_all_certs(X509_STORE_CTX_get0_store(storeContext));
  const UTextRange<UTF8> serverText(std::string_view{server});
  if (all == nullptr || sk_X509_num(all) == 0) {
    sk_X509_pop_free(all, X509_free);
    throw ExceptionPL(FormatArguments<1>(
                          FixedFormatString("Unable to get all certificates for server {server}"),
                          serverText)
                          .Expand());
  }
  X509* root = nullptr;
  // Runs to the end even after a match: each certificate shifted out is either kept as root or
  // freed, so the first match wins and only the empty list remains to be freed.
  while (sk_X509_num(all) > 0) {
    X509* candidate = sk_X509_shift(all);
    if (root == nullptr && X509_NAME_cmp(X509_get_issuer_name(candidate), issuerName) == 0 &&
        X509_NAME_cmp(X509_get_subject_name(candidate), issuerName) == 0) {
      root = candidate;
    } else {
      X509_free(candidate);
    }
  }
  sk_X509_free(all);
  if (root == nullptr) {
    throw ExceptionPL(
        FormatArguments<1>(
            FixedFormatString("Unable to get root CA in all certificates for server {server}"),
            serverText)
            .Expand());
  }
  return root;
}
