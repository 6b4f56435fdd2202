/*
 * Connects readers, filters and receivers for the length of one call and drives them in the order
 * Begin, Receive, End. FilterData puts a DataFilterer before the target, while FilterToString and
 * ReadText end their chains in a collecting receiver. If a stage throws, the exception passes
 * through and End is not called.
 */
#include "base/pipeline/data_pumps.h"

#include "base/pipeline/data_filterer.h"
#include "base/pipeline/string_receiver.h"
#include "base/pipeline/text_encoding_data_labeller.h"
#include "base/strings/ustring_receiver.h"

void ReceiveData(DataReceiver& receiver, const std::uint8_t* begin, const std::uint8_t* end) {
  receiver.Begin();
  receiver.Receive(begin, end);
  receiver.End();
}

void TransferData(DataReader& reader, DataReceiver& receiver) {
  receiver.Begin();
  std::uint8_t buffer[kTransferChunkSize];
  while (reader.HasMore()) {
    ByteCursor out{buffer, buffer + kTransferChunkSize};
    reader.Read(out);
    // The next read overwrites this buffer, so the receiver must use or copy the bytes before it
    // returns.
    receiver.Receive(buffer, out.position);
  }
  receiver.End();
}

void FilterData(const std::uint8_t* begin, const std::uint8_t* end, DataReceiver& receiver,
                DataFilter& filter) {
  DataFilterer filterer(receiver, filter);
  // Ending the filterer flushes the filter and then ends receiver, so the caller must not end it
  // again.
  ReceiveData(filterer, begin, end);
}

std::string FilterToString(const std::uint8_t* begin, const std::uint8_t* end,
                           DataFilter& filter) {
  std::string result;
  StringReceiver receiver(&result);
  FilterData(begin, end, receiver, filter);
  return result;
}

AutoUString<UTF8> ReadText(DataReader& reader) {
  AutoUString<UTF8> text;
  UStringReceiver<AutoUString<UTF8>> receiver(text, 256);
  TextEncodingDataLabeller<UTF8> labeller(&receiver);
  TransferData(reader, labeller);
  return text;
}
