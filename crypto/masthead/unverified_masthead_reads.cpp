// The unverified reads of masthead_reader.h: the signatures are split off
// and ignored, no digest is computed and no OpenSSL function is called.
#include "crypto/masthead/guard_receiver_base.h"
#include "crypto/masthead/masthead_maker.h"
#include "crypto/masthead/masthead_reader.h"
#include "crypto/mime/message_maker.h"
#include "crypto/mime/multipart_signed_receiver.h"
#include "crypto/mime/multipart_signed_splitter.h"
#include "crypto/mime/read_message.h"
#include "base/pipeline/ignore_receivers.h"

void ReadMastheadHeaderSetUnverified(MastheadHeaderSet& headers, const FileLocation& file) {
  // Values from an earlier read must not survive in a header set that the caller reuses.
  headers.Reset();
  GuardReceiverBase guard;
  // The stages are built from the last receiver back to the first, since each takes a pointer to
  // the one it feeds. They are destroyed in the opposite order, after the pump has finished.
  MastheadHeaderSetMaker headerMaker(&guard);
  headerMaker.Bind(&headers, 2);
  MastheadMaker masthead;
  // Lines meant for the second receiver are dropped, as only the headers are wanted here.
  masthead.Bind(&headerMaker, &IgnoreLineReceiver::Instance());
  MessageMaker content(&masthead);
  MultipartSignedSignatureIgnorer ignorer(&content);
  MultipartSignedSplitter message;
  message.SetReceiver(&ignorer);
  PumpFileAsMessage(file, message, 0);
}

int MastheadFipsLevel(const FileLocation& file) {
  MastheadHeaderSet headers;
  // Reads the file anew on each call; a caller that needs several values does better to read the
  // header set once.
  ReadMastheadHeaderSetUnverified(headers, file);
  return headers.FipsLevel();
}

bool MastheadRequiresFips(const FileLocation& file) {
  MastheadHeaderSet headers;
  ReadMastheadHeaderSetUnverified(headers, file);
  return headers.RequiresFips();
}

void ReadMastheadCharsets(const FileLocation& file, std::string& reportCharset,
                          std::string& ktdCharset) {
  MastheadHeaderSet headers;
  ReadMastheadHeaderSetUnverified(headers, file);
  // Copies the text, because the header set ends with this function. If the read throws, neither
  // output string has been touched.
  reportCharset.assign(headers.reportCharset.Text());
  ktdCharset.assign(headers.ktdCharset.Text());
}
