/*
 * Builds a chain in which LineMaker cuts the reader's bytes into lines and MessageMaker turns
 * those into header and body calls. The chain is local, so each call starts with fresh parsing
 * state.
 */
#include "crypto/mime/read_message.h"

#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/pipeline/data_pumps.h"
#include "base/pipeline/line_maker.h"
#include "crypto/mime/message_maker.h"

void ReadMessage(DataReader& reader, MessageReceiver& receiver) {
  MessageMaker entity(&receiver);
  LineMaker lines;
  lines.SetReceiver(&entity);
  TransferData(reader, lines);
}

void PumpFileAsMessage(const FileLocation& file, MessageReceiver& receiver, std::uint64_t start) {
  WindowsPlatform::FileReadingPath path(file, false);
  FileReader reader(path, start);
  ReadMessage(reader, receiver);
}
