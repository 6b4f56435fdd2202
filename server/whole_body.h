// Response bodies that are read whole into memory (login answers, error
// documents, a server's masthead) are capped: far above any real answer of
// theirs, so that a hostile or broken server cannot make the program take
// the machine's memory. The cap counts the body as the transfer delivers it,
// after any content decoding (a compressed body counts its decoded size).
// Bodies the user asked for stream on and have no cap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/errors/exception_pl.h"
#include "base/pipeline/data_reader.h"
#include "base/pipeline/data_receiver.h"
#include "base/strings/copied_ustring.h"

// The most bytes of a body that are read whole: 16 MiB.
inline constexpr std::size_t kWholeBodyLimit = std::size_t{16} << 20;

// A body read whole went past kWholeBodyLimit.
class WholeBodyTooLarge : public ExceptionPL {
 public:
  // "The server's answer is larger than 16 MiB, the most that is read whole."
  WholeBodyTooLarge();
  OXL_EXCEPTION_TYPE_NAME("WholeBodyTooLarge")
};

// Appends the bytes it receives, unchanged and not validated, to a text;
// a byte past kWholeBodyLimit raises WholeBodyTooLarge before it is kept.
class WholeBodyCollector : public DataReceiver {
 public:
  explicit WholeBodyCollector(CopiedUString<UTF8>& text) noexcept : text_(&text) {}
  void Begin() override {}
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override {}

 private:
  CopiedUString<UTF8>* text_;
};

// All bytes of the reader as text, through a WholeBodyCollector.
CopiedUString<UTF8> ReadWholeBody(DataReader& reader);
