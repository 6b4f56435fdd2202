/*
 * Turns an error code into a line of text and writes it in UTF-16 or UTF-8. Both entry points take
 * one path: TextOfCall checks the request and finds the text, OutputOfCall settles where it goes,
 * then the text is copied and EndLine closes it. Each step that fails has set the last error, so
 * the entry points just return 0. The table is constant; the one piece of shared, changeable state
 * is the process-wide hook, which is asked first.
 */
#include "win32/format_message.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "win32/local_memory.h"
#include "win32/process_hook.h"
#include "win32/utf_codec.h"
#include "win32/win32_result.h"

namespace win32 {
namespace {

// The text is a literal without CR LF, so it outlives any call and its pointer can be handed out
// without copying; EndLine adds the line end later.
struct MessageEntry {
  DWORD code;
  const WCHAR* text;
};

// Sorted by code. Every code the layer produces has its text here.
constexpr MessageEntry kMessages[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {13, u"The data is invalid."},
    {14, u"Not enough memory resources are available to complete this operation."},
    {15, u"The system cannot find the drive specified."},
    {17, u"The system cannot move the file to a different disk drive."},
    {18, u"There are no more files."},
    {19, u"The media is write protected."},
    {21, u"The device is not ready."},
    {25, u"The drive cannot locate a specific area or track on the disk."},
    {29, u"The system cannot write to the specified device."},
    {30, u"The system cannot read from the specified device."},
    {31, u"A device attached to the system is not functioning."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {33, u"The process cannot access the file because another process has locked a portion of "
         u"the file."},
    {38, u"Reached the end of the file."},
    {39, u"The disk is full."},
    {50, u"The request is not supported."},
    {53, u"The network path was not found."},
    {80, u"The file exists."},
    {82, u"The directory or file cannot be created."},
    {87, u"The parameter is incorrect."},
    {109, u"The pipe has been ended."},
    {110, u"The system cannot open the device or file specified."},
    {111, u"The file name is too long."},
    {112, u"There is not enough space on the disk."},
    {120, u"This function is not supported on this system."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {131, u"An attempt was made to move the file pointer before the beginning of the file."},
    {145, u"The directory is not empty."},
    {161, u"The specified path is invalid."},
    {170, u"The requested resource is in use."},
    {183, u"Cannot create a file when that file already exists."},
    {203, u"The system could not find the environment option that was entered."},
    {206, u"The filename or extension is too long."},
    {234, u"More data is available."},
    {258, u"The wait operation timed out."},
    {259, u"No more data is available."},
    {267, u"The directory name is invalid."},
    {317, u"The system cannot find message text for message number 0x%1 in the message file "
          u"for %2."},
    {534, u"Arithmetic result exceeded 32 bits."},
    {998, u"Invalid access to memory location."},
    {1004, u"Invalid flags."},
    {1009, u"The configuration registry database is corrupt."},
    {1010, u"The configuration registry key is invalid."},
    {1011, u"The configuration registry key could not be opened."},
    {1012, u"The configuration registry key could not be read."},
    {1013, u"The configuration registry key could not be written."},
    {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1113, u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {1168, u"Element not found."},
    {1223, u"The operation was canceled by the user."},
    {1295, u"The requested file operation failed because the storage quota was exceeded."},
    {1314, u"A required privilege is not held by the client."},
    {1332, u"No mapping between account names and security IDs was done."},
    {1338, u"The security descriptor structure is invalid."},
    {1460, u"This operation returned because the timeout period expired."},
    {4390, u"The file or directory is not a reparse point."},
    {10004, u"A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {10013, u"An attempt was made to access a socket in a way forbidden by its access "
            u"permissions."},
    {10014, u"The system detected an invalid pointer address in attempting to use a pointer "
            u"argument in a call."},
    {10022, u"An invalid argument was supplied."},
    {10024, u"Too many open sockets."},
    {10035, u"A non-blocking socket operation could not be completed immediately."},
    {10036, u"A blocking operation is currently executing."},
    {10037, u"An operation was attempted on a non-blocking socket that already had an operation "
            u"in progress."},
    {10038, u"An operation was attempted on something that is not a socket."},
    {10040, u"A message sent on a datagram socket was larger than the internal message buffer or "
            u"some other network limit, or the buffer used to receive a datagram into was "
            u"smaller than the datagram itself."},
    {10041, u"A protocol was specified in the socket function call that does not support the "
            u"semantics of the socket type requested."},
    {10043, u"The requested protocol has not been configured into the system, or no "
            u"implementation for it exists."},
    {10044, u"The support for the specified socket type does not exist in this address family."},
    {10045, u"The attempted operation is not supported for the type of object referenced."},
    {10047, u"An address incompatible with the requested protocol was used."},
    {10048, u"Only one usage of each socket address (protocol/network address/port) is normally "
            u"permitted."},
    {10049, u"The requested address is not valid in its context."},
    {10050, u"A socket operation encountered a dead network."},
    {10051, u"A socket operation was attempted to an unreachable network."},
    {10053, u"An established connection was aborted by the software in your host machine."},
    {10054, u"An existing connection was forcibly closed by the remote host."},
    {10055, u"An operation on a socket could not be performed because the system lacked "
            u"sufficient buffer space or because a queue was full."},
    {10056, u"A connect request was made on an already connected socket."},
    {10057, u"A request to send or receive data was disallowed because the socket is not connected and (when sending on a datagram socket using a sendto call) no address was supplied."},
    {10058, u"A request to send or receive data was disallowed because the socket had already been shut down in that direction with a previous shutdown call."},
    {10060, u"A connection attempt failed because the connected party did not properly respond "
            u"after a period of time, or established connection failed because connected host "
            u"has failed to respond."},
    {10061, u"No connection could be made because the target machine actively refused it."},
    {10064, u"A socket operation failed because the destination host was down."},
    {10065, u"A socket operation was attempted to an unreachable host."},
    {10109, u"The specified class was not found."},
    {11001, u"No such host is known."},
    {11002, u"This is usually a temporary error during hostname resolution and means that the "
            u"local server did not receive a response from an authoritative server."},
    {11003, u"A non-recoverable error occurred during a database lookup."},
    {11004, u"The requested name is valid, but no data of the requested type was found."},
};

// Looked up apart from the table: its upper half is 0x8000, not 0x8007, so it is no wrapped Win32
// code and would find no entry.
constexpr DWORD kEFail = 0x80004005u;

// A local static is built on first use, so the hook can be set or read even while other static
// objects are still being constructed.
ProcessHook<const WCHAR*(DWORD)>& TheHook() {
  static ProcessHook<const WCHAR*(DWORD)> hook;
  return hook;
}

// The text for a message identifier: the hook's, when it gives one, else the
// table's; null when there is none.
const WCHAR* MessageText(DWORD messageId) noexcept {
  // The hook gets the identifier as the caller passed it, so it sees 0x80070005 and not the
  // unwrapped 5. The local copy keeps the function alive through the call even if another hook is
  // set meanwhile.
  if (const FormatMessageHook hook = TheHook().Get()) {
    // This function is noexcept, so an exception leaving the hook would end the process; it counts
    // as no answer instead and the table is used.
    try {
      if (const WCHAR* text = hook(messageId)) return text;
    } catch (...) {
    }
  }
  return SystemMessageText(messageId);
}

// The text a call asks for; null with the last error set when the call is not
// for a system message or has no buffer, and for a code without a text.
const WCHAR* TextOfCall(DWORD flags, const void* buffer, DWORD messageId) noexcept {
  // Only the system bit is tested: a call that also sets FORMAT_MESSAGE_FROM_HMODULE passes, but
  // the module is not searched. Null is refused in allocating mode too, because buffer is then
  // where the new block's address is stored.
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
    return FailWith<const WCHAR*>(nullptr, ERROR_INVALID_PARAMETER);
  }
  const WCHAR* text = MessageText(messageId);
  if (text == nullptr) SetLastError(ERROR_MR_MID_NOT_FOUND);
  return text;
}

// Where a message of length units (CR LF included) goes, with room for its
// NUL: buffer itself, or with FORMAT_MESSAGE_ALLOCATE_BUFFER a new LocalAlloc
// block of at least size units whose address buffer receives. Null with the
// last error set when the message does not fit or memory runs out.
template <class Unit>
Unit* OutputOfCall(DWORD flags, Unit* buffer, DWORD size, std::size_t length) noexcept {
  if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) == 0) {
    // "Access is denied." has 17 units, so length is 19 and size must be at least 20; a size of 19
    // fails, and nothing is written then.
    return size < length + 1 ? FailWith<Unit*>(nullptr, ERROR_INSUFFICIENT_BUFFER) : buffer;
  }
  // Here size is a minimum, not a limit: for a length of 19, a size of 0 gives 20 units and a size
  // of 64 gives 64.
  const std::size_t units = std::max<std::size_t>(length + 1, size);
  // LMEM_FIXED leaves the block's contents unset, so the text and EndLine's NUL must fill it; the
  // caller later releases it with LocalFree.
  auto* out = static_cast<Unit*>(LocalAlloc(LMEM_FIXED, units * sizeof(Unit)));
  // buffer is the address of the caller's pointer, cast to fit the parameter. When the allocation
  // fails, that pointer keeps its old value.
  if (out != nullptr) *reinterpret_cast<Unit**>(buffer) = out;
  return out;
}

// Ends a message, as Windows' texts end, with CR LF, and adds the NUL.
template <class Unit>
void EndLine(Unit* end) noexcept {
  // Writes three units, so end must have them free. The callers ask OutputOfCall for the text plus
  // 2, and it adds 1 for the NUL: a text of 17 fills units 17 to 19 of 20.
  end[0] = '\r';
  end[1] = '\n';
  end[2] = 0;
}

}  // namespace

FormatMessageHook SetFormatMessageHook(FormatMessageHook hook) {
  return TheHook().Set(std::move(hook));
}

// Looks only in the table, never at the hook, and leaves the last error alone. The wrapped code
// 0x80070057 becomes 0x57, which is 87, and gives "The parameter is incorrect."
const WCHAR* SystemMessageText(DWORD code) noexcept {
  if (code == kEFail) return u"Unspecified error";
  // An HRESULT made from a Win32 code (facility 7) has that code's text.
  if ((code & 0xFFFF0000u) == 0x80070000u) code &= 0xFFFFu;
  // The binary search relies on the table's order: an entry added out of place could hide itself
  // or others.
  const auto* found = std::lower_bound(
      std::begin(kMessages), std::end(kMessages), code,
      [](const MessageEntry& entry, DWORD value) { return entry.code < value; });
  // The search gives the first entry not below code, so 7 lands on 8 and must be rejected. A code
  // above 11004 gives the end, which has to be tested before it is read.
  if (found == std::end(kMessages) || found->code != code) return nullptr;
  return found->text;
}

// The unnamed parameters have no effect. Text 317 therefore comes out with its %1 and %2 as they
// stand, with or without FORMAT_MESSAGE_IGNORE_INSERTS.
DWORD FormatMessageW(DWORD flags, const void* /*source*/, DWORD messageId, DWORD /*languageId*/,
                     LPWSTR buffer, DWORD size, void* /*arguments*/) noexcept {
  const WCHAR* text = TextOfCall(flags, buffer, messageId);
  if (text == nullptr) return 0;
  const std::size_t units = std::char_traits<WCHAR>::length(text);
  WCHAR* out = OutputOfCall(flags, buffer, size, units + 2);
  if (out == nullptr) return 0;
  std::memcpy(out, text, units * sizeof(WCHAR));
  EndLine(out + units);
  // The two units of CR LF count, so even an empty text from a hook gives 2, and 0 stays the sign
  // of failure.
  return static_cast<DWORD>(units + 2);
}

DWORD FormatMessageA(DWORD flags, const void* /*source*/, DWORD messageId, DWORD /*languageId*/,
                     char* buffer, DWORD size, void* /*arguments*/) noexcept {
  const WCHAR* text = TextOfCall(flags, buffer, messageId);
  if (text == nullptr) return 0;
  // The texts are well-formed UTF-16, so counting cannot fail.
  const std::size_t units = std::char_traits<WCHAR>::length(text);
  // Without an output buffer the conversion only counts. The size has to be known first, since
  // bytes and units can differ: an accented letter from a hook can be one unit but two bytes.
  const std::size_t bytes = ConvertUtf16ToUtf8(text, units, nullptr, 0, true).written;
  char* out = OutputOfCall(flags, buffer, size, bytes + 2);
  if (out == nullptr) return 0;
  // The limit is the count just found, so the text fits exactly and the three bytes after it stay
  // free for EndLine.
  ConvertUtf16ToUtf8(text, units, out, bytes, true);
  EndLine(out + bytes);
  return static_cast<DWORD>(bytes + 2);
}

}  // namespace win32
