/*
 * Gathers what a reader delivers into one text in memory, checking the size cap before a chunk is
 * appended.
 */
#include "server/whole_body.h"

#include "base/pipeline/data_pumps.h"

WholeBodyTooLarge::WholeBodyTooLarge()
    : ExceptionPL(UTextRange<UTF8>(
          "The server's answer is larger than 16 MiB, the most that is read whole.")) {}

void WholeBodyCollector::Receive(const std::uint8_t* begin, const std::uint8_t* end) {
  const auto length = static_cast<std::size_t>(end - begin);
  // ReadWholeBody starts with an empty text and this check keeps it within the limit, so the
  // subtraction cannot wrap.
  if (length > kWholeBodyLimit - text_->Length()) throw WholeBodyTooLarge();
  text_->Append(UTextRange<UTF8>(reinterpret_cast<const char*>(begin),
                                 reinterpret_cast<const char*>(end)));
}

CopiedUString<UTF8> ReadWholeBody(DataReader& reader) {
  CopiedUString<UTF8> text;
  WholeBodyCollector collector(text);
  TransferData(reader, collector);
  return text;
}
