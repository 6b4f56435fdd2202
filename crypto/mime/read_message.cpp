#include "crypto/mime/read_message.h"

#include "core/data_pumps.h"
#include "core/line_maker.h"
#include "crypto/mime/message_maker.h"

void ReadMessage(DataReader& reader, MessageReceiver& receiver) {
  MessageMaker entity(&receiver);
  LineMaker lines;
  lines.SetReceiver(&entity);
  TransferData(reader, lines);
}
