// The process-wide do-nothing stand-ins for absent collaborators, so that
// stages never test for null. They carry no state; any thread may use them.
#pragma once

#include <cstdint>

#include "base/pipeline/data_reader.h"
#include "base/pipeline/data_receiver.h"
#include "base/pipeline/line_receiver.h"
#include "base/pipeline/progress_receiver.h"
#include "base/strings/byte_cursor.h"

// Accepts a stream and keeps nothing.
class IgnoreDataReceiver : public DataReceiver {
 public:
  void Begin() override;
  void Receive(const std::uint8_t* begin, const std::uint8_t* end) override;
  void End() override;

  static IgnoreDataReceiver& Instance();
};

// The default answer of the operations that pick a receiver for a part of
// their input: the process-wide IgnoreDataReceiver.
DataReceiver& ReturnIgnoreDataReceiver();

// A reader that is always at its end. ReadFully is the base's: an empty range
// succeeds, any other throws NoMoreData.
class EmptyDataReader : public DataReader {
 public:
  void Rewind() override;
  bool AtEnd() override;
  void Read(ByteCursor& out) override;

  static EmptyDataReader& Instance();
};

// Ignores every line event.
class IgnoreLineReceiver : public LineReceiver {
 public:
  void Begin(std::uint64_t offset) override;
  void Receive(const char* begin, const char* end) override;
  void EndLine(std::uint64_t from, std::uint64_t to) override;
  void End(std::uint64_t total) override;

  static IgnoreLineReceiver& Instance();
};

// Ignores progress reports.
class IgnoreProgressReceiver : public ProgressReceiver {
 public:
  void Progress(double fraction) override;
  // Marks the end of the reports; does nothing here, and nothing calls it.
  virtual void Finish();

  static IgnoreProgressReceiver& Instance();
};
