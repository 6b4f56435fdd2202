// BIOs: read-only memory BIOs over bytes the caller holds, file BIOs, digest
// filter BIOs and the data-writer BIO that forwards what OpenSSL writes into
// the data pipeline. Failures throw the classes of openssl_errors.h.
#pragma once

#include <cstdint>

#include <openssl/bio.h>
#include <openssl/evp.h>

#include "base/pipeline/data_receiver.h"
#include "crypto/openssl/openssl_holders.h"
#include "base/files/file_location.h"

namespace OpenSSL {

// BIO_new of the method. Throws NewBIOFailed.
BIOPtr& NewBIO(BIOPtr& out, const BIO_METHOD* method);

// A read-only BIO over the bytes, which are not copied and must outlive it;
// a reversed range counts as empty. Throws NewBIOFailed.
BIOPtr& NewMemoryBIO(BIOPtr& out, const std::uint8_t* begin, const std::uint8_t* end);

// A digest filter BIO for the digest. Throws NewBIOFailed and
// NewDigestBIOFailed.
BIOPtr& NewDigestBIO(BIOPtr& out, const EVP_MD* digest);

// A BIO that hands everything written to it to the writer, which it does not
// own; the writer must outlive it. An exception of the writer never crosses
// OpenSSL: the write fails instead. Flushing succeeds and passes nothing on.
// Throws NewWritingBIOFailed and NewBIOFailed.
BIOPtr& NewWritingBIO(BIOPtr& out, DataWriter& writer);

// File BIOs by location (the UTF-8 path is taken as it is). Reading opens
// a regular file only, without ever waiting for what is none (a FIFO), and
// throws BIO_read_filenameFailed: for what is no regular file with the text
// "\"{path}\" is not a regular file.", otherwise with the reasons OpenSSL
// gives a file it cannot open; when the process has no descriptor or memory
// left to open it, ResourceShortage. Writing creates or truncates the file
// and throws BIO_write_filenameFailed.
BIOPtr& OpenFileBIOForReading(BIOPtr& out, const FileLocation& file);
BIOPtr& OpenFileBIOForWriting(BIOPtr& out, const FileLocation& file);

// Writes the whole range; an empty or reversed range writes nothing and does
// not call OpenSSL. Throws BIOWriteFailed.
void WriteBIO(BIO* bio, const std::uint8_t* begin, const std::uint8_t* end);

// BIO_flush. Throws FlushBIOFailed.
void FlushBIO(BIO* bio);

// Frees every BIO of the chain from the head on; null does nothing.
void FreeBIOChain(BIO* head) noexcept;

}  // namespace OpenSSL
