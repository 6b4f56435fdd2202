// The interfaces through which lexemes report their tokens.
//
// A language's parser implements all of them (through one combined interface
// of its own) and turns each token into a grammar symbol. Offsets are byte
// positions in the whole text; a token spans [start, end).
#pragma once

#include <cstdint>

class FloatingPointNumeralLexemeAcceptor {
 public:
  virtual ~FloatingPointNumeralLexemeAcceptor() = default;
  virtual void Number(double value) = 0;
};

class CharacterLexemeAcceptor {
 public:
  virtual ~CharacterLexemeAcceptor() = default;
  virtual void Character(std::uint64_t start, std::uint64_t end, std::uint8_t byte) = 0;
};

class WordLexemeAcceptor {
 public:
  virtual ~WordLexemeAcceptor() = default;
  // A word whose letters are [textBegin, textEnd); the bytes live only during
  // the call.
  virtual void Word(std::uint64_t start, std::uint64_t end, const std::uint8_t* textBegin,
                    const std::uint8_t* textEnd) = 0;
  // A word too long for the lexer's word buffer.
  virtual void LongWord(std::uint64_t start, std::uint64_t end) = 0;
};

// Receives the words of a language with a table of reserved words; T is the
// value a reserved word carries.
template <class T>
class ReservedWordAcceptor {
 public:
  virtual ~ReservedWordAcceptor() = default;
  virtual void ReservedWord(std::uint64_t start, std::uint64_t end, T value) = 0;
  // A word that is not in the table; the bytes live only during the call.
  virtual void UnknownWord(std::uint64_t start, std::uint64_t end, const std::uint8_t* textBegin,
                           const std::uint8_t* textEnd) = 0;
  virtual void LongWord(std::uint64_t start, std::uint64_t end) = 0;
};

// The beginning and the end of a text.
class EndLexemeAcceptor {
 public:
  virtual ~EndLexemeAcceptor() = default;
  // A new text starts; the base does nothing (parsers reset themselves).
  virtual void Begin() {}
  // The text ended after `offset` bytes.
  virtual void End(std::uint64_t offset) = 0;
};
