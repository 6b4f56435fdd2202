// The data-writer BIO method: a source/sink BIO whose data pointer is the
// DataWriter that receives every write.
#include <cstring>

#include "crypto/openssl/bio.h"
#include "crypto/openssl/openssl_errors.h"
#include "crypto/openssl/openssl_error_queue.h"

namespace OpenSSL {
namespace {

int DataWriterBIOWrite(BIO* bio, const char* data, int length) {
  const ErrorQueueScope scope;
  try {
    auto* writer = static_cast<DataWriter*>(BIO_get_data(bio));
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data);
    writer->Write(begin, begin + (length > 0 ? length : 0));
    return length;
  } catch (...) {
    return -1;
  }
}

int DataWriterBIOPuts(BIO* bio, const char* text) {
  const auto length = static_cast<int>(std::strlen(text));
  return DataWriterBIOWrite(bio, text, length);
}

long DataWriterBIOControl(BIO*, int command, long, void*) {
  return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int DataWriterBIODestroy(BIO*) { return 1; }

constexpr int kDataWriterBIOType = BIO_TYPE_SOURCE_SINK | 0;

BIO_METHOD* NewDataWriterBIOMethod() {
  BIO_METHOD* method = BIO_meth_new(kDataWriterBIOType, "data writer");
  if (method == nullptr || BIO_meth_set_write(method, DataWriterBIOWrite) != 1 ||
      BIO_meth_set_puts(method, DataWriterBIOPuts) != 1 ||
      BIO_meth_set_ctrl(method, DataWriterBIOControl) != 1 ||
      BIO_meth_set_destroy(method, DataWriterBIODestroy) != 1) {
    BIO_meth_free(method);
    throw NewWritingBIOFailed();
  }
  return method;
}

// Made once per process (a failure is tried again on the next call) and
// never freed.
const BIO_METHOD* DataWriterBIOMethod() {
  static BIO_METHOD* const method = NewDataWriterBIOMethod();
  return method;
}

}  // namespace

BIOPtr& NewWritingBIO(BIOPtr& out, DataWriter& writer) {
  NewBIO(out, DataWriterBIOMethod());
  BIO_set_data(out.Get(), &writer);
  BIO_set_init(out.Get(), 1);
  return out;
}

}  // namespace OpenSSL
