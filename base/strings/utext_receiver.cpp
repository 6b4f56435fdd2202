/*
 * Instantiates the receiver interface for the three encodings the header declares extern.
 */
#include "base/strings/utext_receiver.h"

template class UTextReceiver<UTF8>;
template class UTextReceiver<UTF16>;
template class UTextReceiver<USAscii>;
