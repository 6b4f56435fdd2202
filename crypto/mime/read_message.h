// ReadMessage and PumpFileAsMessage: read a whole MIME entity from a reader
// or a file into a receiver.
#pragma once

#include <cstdint>

#include "base/files/file_location.h"
#include "base/pipeline/data_reader.h"
#include "crypto/mime/message_receiver.h"

// Pumps the reader through LineMaker and MessageMaker, built on the stack,
// into the receiver.
void ReadMessage(DataReader& reader, MessageReceiver& receiver);

// Opens the file and sends it from the start offset to its end through
// LineMaker and MessageMaker into the receiver; offsets count from the start
// offset. Throws the file errors of opening and reading.
void PumpFileAsMessage(const FileLocation& file, MessageReceiver& receiver, std::uint64_t start);
