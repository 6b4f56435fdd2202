// ReadMessage: reads a whole MIME entity from a reader into a receiver.
#pragma once

#include "base/pipeline/data_reader.h"
#include "crypto/mime/message_receiver.h"

// Pumps the reader through LineMaker and MessageMaker, built on the stack,
// into the receiver.
void ReadMessage(DataReader& reader, MessageReceiver& receiver);
