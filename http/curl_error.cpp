/*
 * Turns libcurl's numeric result codes into the text of an exception. Two tables hold the wording,
 * one for transfer codes and one for multi codes, and the lookup functions guard the index and
 * fall back to one shared text. Each constructor looks up a text, has the message composed around
 * it for the base class, then stores the code in its own field and zero in the other. The lookups
 * return pointers to string literals, so a caller never frees them.
 */
#include "http/curl_error.h"

#include <cstring>

#include "base/strings/copied_ustring.h"
#include "base/format/format_arguments.h"
#include "base/format/format_string.h"
#include "base/numerals/numerals.h"
#include "base/errors/utf_conversions.h"

namespace curl {
namespace {

// The texts of CURLcode 0 to 99; null where the code has none of its own.
constexpr const char* kTransferTexts[100] = {
    "No error",
    "Unsupported protocol",
    "Failed initialization",
    "URL using bad/illegal format or missing URL",
    "A requested feature, protocol or option was not found built-in in this libcurl due to a "
    "build-time decision.",
    "Couldn't resolve proxy name",
    "Couldn't resolve host name",
    "Couldn't connect to server",
    "Weird server reply",
    "Access denied to remote resource",
    "FTP: The server failed to connect to data port",  // 10
    "FTP: unknown PASS reply",
    "FTP: Accepting server connect has timed out",
    "FTP: unknown PASV reply",
    "FTP: unknown 227 response format",
    "FTP: can't figure out the host in the PASV response",
    "Error in the HTTP2 framing layer",
    "FTP: couldn't set file type",
    "Transferred a partial file",
    "FTP: couldn't retrieve (RETR failed) the specified file",
    nullptr,  // 20
    "Quote command returned error",
    "HTTP response code said error",
    "Failed writing received data to disk/application",
    nullptr,
    "Upload failed (at start/before it took off)",
    "Failed to open/read local data from file/application",
    "Out of memory",
    "Timeout was reached",
    nullptr,
    "FTP: command PORT failed",  // 30
    "FTP: command REST failed",
    nullptr,
    "Requested range was not delivered by the server",
    "Internal problem setting up the POST",
    "SSL connect error",
    "Couldn't resume download",
    "Couldn't read a file:// file",
    "LDAP: cannot bind",
    "LDAP: search failed",
    nullptr,  // 40
    "A required function in the library was not found",
    "Operation was aborted by an application callback",
    "A libcurl function was given a bad argument",
    nullptr,
    "Failed binding local connection end",
    nullptr,
    "Number of redirects hit maximum amount",
    "An unknown option was passed in to libcurl",
    "Malformed option provided in a setopt",
    nullptr,  // 50
    nullptr,
    "Server returned nothing (no headers, no data)",
    "SSL crypto engine not found",
    "Can not set SSL crypto engine as default",
    "Failed sending data to the peer",
    "Failure when receiving data from the peer",
    nullptr,
    "Problem with the local SSL certificate",
    "Couldn't use specified SSL cipher",
    "SSL peer certificate or SSH remote key was not OK",  // 60
    "Unrecognized or bad HTTP Content or Transfer-Encoding",
    nullptr,
    "Maximum file size exceeded",
    "Requested SSL level failed",
    "Send failed since rewinding of the data stream failed",
    "Failed to initialise SSL crypto engine",
    "Login denied",
    "TFTP: File Not Found",
    "TFTP: Access Violation",
    "Disk full or allocation exceeded",  // 70
    "TFTP: Illegal operation",
    "TFTP: Unknown transfer ID",
    "Remote file already exists",
    "TFTP: No such user",
    nullptr,
    nullptr,
    "Problem with the SSL CA cert (path? access rights?)",
    "Remote file not found",
    "Error in the SSH layer",
    "Failed to shut down the SSL connection",  // 80
    "Socket not ready for send/recv",
    "Failed to load CRL file (path? access rights?, format?)",
    "Issuer check against peer certificate failed",
    "FTP: The server did not accept the PRET command.",
    "RTSP CSeq mismatch or invalid CSeq",
    "RTSP session error",
    "Unable to parse FTP file list",
    "Chunk callback failed",
    "The max connection limit is reached",
    "SSL public key does not match pinned public key",  // 90
    "SSL server certificate status verification FAILED",
    "Stream error in the HTTP/2 framing layer",
    "API function called from within callback",
    "An authentication function returned an error",
    "HTTP/3 error",
    "QUIC connection error",
    "proxy handshake error",
    "SSL Client Certificate required",
    "Unrecoverable error in select/poll",
};

// The first entry belongs to -1, so the text of a code stands at code + 1. The array takes its
// size from the list: an entry added at the end is reached only when the upper bound in
// MultiCodeText grows with it.
constexpr const char* kMultiTexts[] = {
    "Please call curl_multi_perform() soon",  // -1
    "No error",
    "Invalid multi handle",
    "Invalid easy handle",
    "Out of memory",
    "Internal error",
    "Invalid socket argument",
    "Unknown option",
};

constexpr const char* kUnknown = "Unknown error";

// "HTTP Error {code}: {error}", with ": {more_error}" when there is a detail.
CopiedUString<UTF8> ComposeMessage(std::uint32_t code, const char* errorText, const char* detail) {
  // Ten digits are enough for the largest 32-bit value, 4294967295.
  const ConstData<10> codeText = UnsignedDecimalNumeral(code, 1);
  const UTextRange<UTF8> error(errorText, errorText + std::strlen(errorText));
  // Null is tested before the first character is read. An empty detail takes the short form too:
  // code 28 with "" gives "HTTP Error 28: Timeout was reached", without a trailing colon.
  if (detail == nullptr || *detail == '\0') {
    return FormatArguments<2>(
               FormatArguments<1>(FormatString("HTTP Error {code}: {error}"), codeText.Text()),
               error)
        .Expand();
  }
  // The detail comes in the ANSI code page while the message is UTF-8, so it is converted first;
  // the table texts are plain ASCII and go in as they are.
  const CopiedUString<UTF8> more = AnsiToUTF8(detail, detail + std::strlen(detail));
  return FormatArguments<3>(
             FormatArguments<2>(
                 FormatArguments<1>(FormatString("HTTP Error {code}: {error}: {more_error}"),
                                    codeText.Text()),
                 error),
             more)
      .Expand();
}

const char* TransferMessageText(int code) noexcept {
  // The program words a partial transfer as a failure of the server.
  if (code == 18) return "An unknown error occurred while transferring data from the server";
  // Only the exception's message rewords code 18; TransferCodeText(18) itself still answers
  // "Transferred a partial file".
  return TransferCodeText(code);
}

}  // namespace

const char* TransferCodeText(int code) noexcept {
  // The range tests must come first, since the last test indexes the table. Code 20 is in range
  // but has a null entry, and 100 is past the end; both give "Unknown error", so the result is
  // never null.
  if (code < 0 || code >= 100 || kTransferTexts[code] == nullptr) return kUnknown;
  return kTransferTexts[code];
}

const char* MultiCodeText(int code) noexcept {
  if (code < -1 || code > 6) return kUnknown;
  // Codes -1 to 6 become indexes 0 to 7: 0 reads entry 1, "No error", and 6 reads entry 7,
  // "Unknown option".
  return kMultiTexts[code + 1];
}

// The base is built before the members, so the message is made from the parameters and not from
// transferCode_. A negative code is worded "Unknown error" and printed unsigned, -1 as 4294967295.
Error::Error(int code, const char* detail)
    : ExceptionPL(ComposeMessage(static_cast<std::uint32_t>(code), TransferMessageText(code), detail)),
      transferCode_(code),
      multiCode_(0) {}

// The cast back to int recovers the one negative code: 4294967295 becomes -1, which finds the
// first multi text, while the message prints the unsigned number.
Error::Error(unsigned code)
    : ExceptionPL(ComposeMessage(code, MultiCodeText(static_cast<int>(code)), nullptr)),
      transferCode_(0),
      multiCode_(static_cast<std::int32_t>(code)) {}

}  // namespace curl
