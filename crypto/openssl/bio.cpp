#include "crypto/openssl/bio.h"

#include <climits>
#include <string>

#include "crypto/openssl/openssl_errors.h"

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

BIOPtr& OpenFileBIO(BIOPtr& out, const FileLocation& file, long mode, bool reading) {
  NewBIO(out, BIO_s_file());
  std::string name = FileName(file);
  if (BIO_ctrl(out.Get(), BIO_C_SET_FILENAME, mode, name.data()) <= 0) {
    out.Reset();
    if (reading) throw BIO_read_filenameFailed();
    throw BIO_write_filenameFailed();
  }
  return out;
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
  return OpenFileBIO(out, file, BIO_CLOSE | BIO_FP_READ, true);
}

BIOPtr& OpenFileBIOForWriting(BIOPtr& out, const FileLocation& file) {
  return OpenFileBIO(out, file, BIO_CLOSE | BIO_FP_WRITE, false);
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
