/*
 * Sends a byte range of a file to a DataReceiver between one Begin and one End. The overload
 * taking a location opens the file and hands it to the other, which forwards each chunk that a
 * FileReadingLoop reads.
 */
#include "base/files/file_range_pump.h"

#include "base/files/file_reading_loop.h"
#include "base/files/file_reading_path.h"
#include "base/pipeline/data_pumps.h"

void PumpFileRange(const FileLocation& file, DataReceiver& receiver, std::uint64_t begin,
                   std::uint64_t end, const FileRangeProgress& progress) {
  WindowsPlatform::FileReadingPath path(file, false);
  PumpFileRange(path, receiver, begin, end, progress);
}

void PumpFileRange(WindowsPlatform::FileReadingPath& path, DataReceiver& receiver,
                   std::uint64_t begin, std::uint64_t end, const FileRangeProgress& progress) {
  receiver.Begin();
  std::uint8_t chunk[kTransferChunkSize];
  std::uint64_t sent = 0;
  // With full reads, the range 0 to 10000 arrives as 4096, 4096 and 1808 bytes. An empty or
  // reversed range skips the body, and the receiver sees only Begin and End.
  for (FileReadingLoop loop(chunk, chunk + sizeof chunk, path, begin, end); loop.Remaining() != 0;
       loop.Next()) {
    receiver.Receive(loop.ChunkBegin(), loop.ChunkEnd());
    sent += static_cast<std::uint64_t>(loop.ChunkEnd() - loop.ChunkBegin());
    if (progress) progress(sent);
  }
  receiver.End();
}
