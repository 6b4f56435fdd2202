/*
 * Changes ASCII letter case byte by byte between two cursors, with each shared filter built on the
 * first call of its Instance.
 */
#include "base/pipeline/ascii_case_filters.h"

#include "base/strings/ascii.h"

namespace Ascii {

void CaseLoweringFilter::Filter(ConstByteCursor& in, ByteCursor& out) { LowerCase(in, out); }

CaseLoweringFilter& CaseLoweringFilter::Instance() {
  static CaseLoweringFilter instance;
  return instance;
}

void CaseRaisingFilter::Filter(ConstByteCursor& in, ByteCursor& out) {
  // Either cursor can end the loop: 10 input bytes with room for 4 leave 6 unread.
  while (in.position < in.end && out.position < out.end) {
    *out.position++ = RaiseByte(*in.position++);
  }
}

CaseRaisingFilter& CaseRaisingFilter::Instance() {
  static CaseRaisingFilter instance;
  return instance;
}

}  // namespace Ascii
