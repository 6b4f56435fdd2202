// StructuredFieldMaker: tokenises a structured header field value (RFC 822)
// into delimiters, atoms, quoted strings, domain literals and comments for a
// StructuredFieldReceiver, as the value streams in.
//
// Between tokens SP and TAB are skipped; the specials ) , . : ; < > @ \ ]
// and the receiver's extra delimiters are reported with Delimiter; a control
// byte other than TAB throws InvalidMIMEData. Inside quoted strings, domain
// literals and comments a backslash is dropped and the byte after it taken
// literally; comments nest. A token's receiver gets Begin, its content and
// End, also when the value ends inside it.
#pragma once

#include <cstdint>

#include "base/pipeline/data_receiver.h"
#include "base/pipeline/structured_field_receiver.h"

class StructuredFieldMaker : public DataReceiver {
 public:
  StructuredFieldMaker() noexcept = default;

  StructuredFieldMaker& SetReceiver(StructuredFieldReceiver* target) noexcept {
    target_ = target;
    return *this;
  }

  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

 private:
  enum class Token { kNone, kAtom, kQuotedString, kDomainLiteral, kComment };

  // Skips a blank, reports a delimiter or starts the token that `byte` opens.
  void Between(std::uint8_t byte);
  // Passes the content of a delimited token on; returns where it stopped.
  const std::uint8_t* Delimited(const std::uint8_t* p, const std::uint8_t* end);
  void EndToken();

  StructuredFieldReceiver* target_ = nullptr;
  DataReceiver* content_ = nullptr;
  Token token_ = Token::kNone;
  bool escaped_ = false;     // a backslash was the last byte of a piece
  std::uint32_t depth_ = 0;  // comment nesting
};
