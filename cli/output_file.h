// Streaming a response body into the file the user named.
#pragma once

#include "base/pipeline/data_reader.h"
#include "base/strings/utext_range.h"

// Writes the reader's bytes, unchanged, to the file. A regular or missing
// file is written under a temporary name beside it (a symbolic link is
// followed to its target) with the existing mode or the usual default, and
// renamed over it only when the whole body arrived: on any failure the
// temporary file is removed and an existing file stays as it was. A FIFO or
// a device is written in place, and a file named as one of the program's
// own descriptors (/dev/stdout, /dev/fd/N) through that descriptor, so that
// the line end written to standard output afterwards follows the body
// there; such a target gets every byte that arrived before a failure of the
// transfer, before that failure is thrown. Missing parent directories
// are created; a bare name lies in the current directory. Throws CLIError
// "Specified output file is a directory." (7) when a directory stands there,
// and "Failed to output the response to the specified output file." (7) for
// every failure of creating, writing or receiving the body.
void WriteOutputFile(const UTextRange<UTF8>& path, DataReader& body);
