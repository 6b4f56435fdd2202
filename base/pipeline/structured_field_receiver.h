// StructuredFieldReceiver: the receiver of the parts of a structured header
// field (delimiters, atoms, quoted strings, domain literals, comments), fed by
// the MIME header parser. The defaults ignore everything: the content
// operations answer the process-wide IgnoreDataReceiver.
#pragma once

#include "base/pipeline/data_receiver.h"
#include "base/strings/byte_set.h"

class StructuredFieldReceiver {
 public:
  virtual ~StructuredFieldReceiver() = default;

  virtual void Begin();
  virtual void Delimiter(char delimiter);
  // The receivers of the content of the next token.
  virtual DataReceiver& Atom();
  // What Atom answers on the same object.
  virtual DataReceiver& QuotedString();
  virtual DataReceiver& DomainLiteral();
  virtual DataReceiver& Comment();
  virtual void End();

  // Bytes that the parser reports as delimiters besides its own; null when
  // there are none.
  const ByteSet* ExtraDelimiters() const noexcept { return extraDelimiters_; }

 protected:
  void SetExtraDelimiters(const ByteSet* delimiters) noexcept { extraDelimiters_ = delimiters; }

 private:
  const ByteSet* extraDelimiters_ = nullptr;
};
