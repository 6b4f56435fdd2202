#include "base/files/file_range_pump.h"

#include <algorithm>

#include "base/files/file_reader.h"
#include "base/files/file_reading_path.h"
#include "base/pipeline/data_pumps.h"

void PumpFileRange(const FileLocation& file, DataReceiver& receiver, std::uint64_t begin,
                   std::uint64_t end, const FileRangeProgress& progress) {
  WindowsPlatform::FileReadingPath path(file, false);
  FileReadCursor cursor;
  cursor.Attach(path, begin);
  receiver.Begin();
  std::uint8_t chunk[kTransferChunkSize];
  for (std::uint64_t sent = 0; begin + sent < end;) {
    const std::uint64_t wanted = std::min<std::uint64_t>(end - begin - sent, sizeof chunk);
    ByteCursor out{chunk, chunk + wanted};
    cursor.Read(out);
    const std::uint64_t count = static_cast<std::uint64_t>(out.position - chunk);
    if (count == 0) break;  // the file ended first
    receiver.Receive(chunk, chunk + count);
    sent += count;
    if (progress) progress(sent);
  }
  receiver.End();
}
