// IgnoredTextLexeme: a run of bytes of one set (white space, typically) that
// is swallowed without a token.
#pragma once

#include "base/languages/lexeme.h"
#include "base/strings/byte_set.h"

class IgnoredTextLexeme : public Lexeme {
 public:
  // The set must outlive the lexeme.
  explicit IgnoredTextLexeme(const ByteSet& bytes) noexcept;

  // Consumes the leading bytes that are in the set.
  void Receive(std::uint64_t start, std::uint64_t offset, ConstByteCursor& cursor) override;
  void End(std::uint64_t start, std::uint64_t end) override;

 private:
  const ByteSet* bytes_;
};
