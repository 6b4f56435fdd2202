// MultipartBoundaryReceiver: the events of a multipart body (RFC 2046
// section 5.1.1) as MultipartBoundaryMaker finds them: the lines between
// delimiters and, for each delimiter line, where the part before it ends and
// where the next one starts. The base ignores everything.
#pragma once

#include <cstdint>

class MultipartBoundaryReceiver {
 public:
  virtual ~MultipartBoundaryReceiver() = default;

  virtual void Begin(std::uint64_t offset);
  // A piece of a line that is not a delimiter line (preamble, part or
  // epilogue).
  virtual void Receive(const char* begin, const char* end);
  // The terminator of such a line, once it is known to belong to the text.
  virtual void EndLine(std::uint64_t from, std::uint64_t to);
  // An opening delimiter: the text before it ends at `partEnd`, the next part
  // starts at `nextStart`.
  virtual void Boundary(std::uint64_t partEnd, std::uint64_t nextStart);
  // The closing delimiter: the text before it ends at `partEnd`; its line
  // ends at `lineEnd`.
  virtual void CloseBoundary(std::uint64_t partEnd, std::uint64_t lineEnd);
  virtual void End(std::uint64_t total);
};
