// WordLexeme: a run of letters, collected into a small buffer of the owning
// lexer (through a filter, when one is set, e.g. one that lowers the case).
//
// A buffer of N bytes holds words of up to N - 1 letters; a word that fills
// the buffer is reported as a long word, however the text was cut into
// chunks.
#pragma once

#include <cstdint>

#include "base/languages/lexeme.h"
#include "base/languages/lexeme_acceptors.h"
#include "base/pipeline/data_filter.h"
#include "base/strings/byte_set.h"

class WordLexeme : public Lexeme {
 public:
  // The letter set, the buffer [bufferBegin, bufferEnd) and the filter (or
  // null: letters are copied unchanged) must outlive the lexeme.
  WordLexeme(const ByteSet& letters, std::uint8_t* bufferBegin, std::uint8_t* bufferEnd,
             WordLexemeAcceptor& acceptor, DataFilter* filter) noexcept;

  // Empties the buffer.
  void Begin(std::uint64_t start) override;
  // Takes the leading letters; at the first other byte the word is reported.
  void Receive(std::uint64_t start, std::uint64_t offset, ConstByteCursor& cursor) override;
  // Reports the word.
  void End(std::uint64_t start, std::uint64_t end) override;

 private:
  void Report(std::uint64_t start, std::uint64_t end);

  const ByteSet* letters_;
  std::uint8_t* write_;
  std::uint8_t* bufferEnd_;
  std::uint8_t* bufferBegin_;
  WordLexemeAcceptor* acceptor_;
  DataFilter* filter_;
};
