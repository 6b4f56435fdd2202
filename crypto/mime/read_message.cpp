#include "crypto/mime/read_message.h"

#include "base/pipeline/data_pumps.h"
#include "base/pipeline/line_maker.h"
#include "crypto/mime/message_maker.h"

void ReadMessage(DataReader& reader, MessageReceiver& receiver) {
  MessageMaker entity(&receiver);
  LineMaker lines;
  lines.SetReceiver(&entity);
  TransferData(reader, lines);
}
