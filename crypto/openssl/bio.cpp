#include "crypto/openssl/bio.h"

#include <climits>
#include <cstdio>
#include <string>

#include <openssl/err.h>

#include "base/errors/resource_shortage.h"
#include "crypto/openssl/openssl_errors.h"
#include "win32/errno_map.h"
#include "win32/open_without_waiting.h"

namespace OpenSSL {
namespace {

int ToLength(const std::uint8_t* begin, const std::uint8_t* end) {
  if (!(begin < end)) return 0;
  const auto length = end - begin;
  return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

// The path text as OpenSSL's file functions take it: the UTF-8 path itself.
std::string FileName(const FileLocation& file) {
  return std::string(file.TextRange().begin(), file.TextRange().end());
}

// The path in double quotes, as messages name a file.
CopiedUString<UTF8> QuotedName(const FileLocation& file) {
  CopiedUString<UTF8> quoted(UTextRange<UTF8>("\""));
  quoted += file.TextRange();
  quoted += UTextRange<UTF8>("\"");
  return quoted;
}

}  // namespace

BIOPtr& NewBIO(BIOPtr& out, const BIO_METHOD* method) {
  BIO* bio = BIO_new(method);
  if (bio == nullptr) throw NewBIOFailed();
  out.Reset(bio);
  return out;
}

BIOPtr& NewMemoryBIO(BIOPtr& out, const std::uint8_t* begin, const std::uint8_t* end) {
  static const std::uint8_t kNothing = 0;
  const int length = ToLength(begin, end);
  BIO* bio = BIO_new_mem_buf(length > 0 ? begin : &kNothing, length);
  if (bio == nullptr) throw NewBIOFailed();
  out.Reset(bio);
  return out;
}

BIOPtr& NewDigestBIO(BIOPtr& out, const EVP_MD* digest) {
  NewBIO(out, BIO_f_md());
  if (BIO_set_md(out.Get(), digest) <= 0) {
    out.Reset();
    throw NewDigestBIOFailed();
  }
  return out;
}

BIOPtr& OpenFileBIOForReading(BIOPtr& out, const FileLocation& file) {
  // Opened by the layer, which never waits for the file (a FIFO would hold
  // the run for ever) and takes a regular file only: the refusal names the
  // file and why. A process out of descriptors or memory raises
  // ResourceShortage: the file is not known to be missing or unreadable.
  // Any other failure is reported as OpenSSL reports a file it cannot open.
  const std::string name = FileName(file);
  int error = 0;
  bool notRegular = false;
  std::FILE* stream = win32::OpenRegularFileStreamForReading(name.c_str(), error, notRegular);
  if (stream == nullptr) {
    out.Reset();
    if (notRegular) throw BIO_read_filenameFailed("\"" + name + "\" is not a regular file.");
    const win32::DWORD code = win32::ErrorFromErrno(error);
    if (IsResourceShortageCode(code)) throw ResourceShortage(QuotedName(file), code);
    ERR_raise_data(ERR_LIB_SYS, error, "calling fopen(%s, %s)", name.c_str(), "r");
    ERR_raise(ERR_LIB_BIO, ERR_R_SYS_LIB);
    out.Reset();
    throw BIO_read_filenameFailed();
  }
  BIO* bio = BIO_new_fp(stream, BIO_CLOSE);
  if (bio == nullptr) {
    std::fclose(stream);
    throw NewBIOFailed();
  }
  out.Reset(bio);
  return out;
}

BIOPtr& OpenFileBIOForWriting(BIOPtr& out, const FileLocation& file) {
  NewBIO(out, BIO_s_file());
  std::string name = FileName(file);
  if (BIO_ctrl(out.Get(), BIO_C_SET_FILENAME, BIO_CLOSE | BIO_FP_WRITE, name.data()) <= 0) {
    out.Reset();
    throw BIO_write_filenameFailed();
  }
  return out;
}

void WriteBIO(BIO* bio, const std::uint8_t* begin, const std::uint8_t* end) {
  while (begin < end) {
    const int length = ToLength(begin, end);
    if (BIO_write(bio, begin, length) <= 0) throw BIOWriteFailed();
    begin += length;
  }
}

void FlushBIO(BIO* bio) {
  if (BIO_flush(bio) <= 0) throw FlushBIOFailed();
}

void FreeBIOChain(BIO* head) noexcept {
  while (head != nullptr) {
    BIO* next = BIO_pop(head);
    BIO_free(head);
    head = next;
  }
}

}  // namespace OpenSSL
