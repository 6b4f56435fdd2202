// The two kinds of log sink the log manager routes lines to: listeners take
// lines one by one or in batches; writers take lines addressed to a named
// log. The manager calls a sink under its lock, so a sink sees one call at
// a time. Sinks are not owned by the manager.
#pragma once

#include <vector>

#include "base/strings/copied_ustring.h"
#include "base/strings/file_name.h"

class LogListener {
 public:
  virtual ~LogListener() = default;

  // Whether the listener takes lines of the category.
  virtual bool Accepts(const UTextRange<UTF8>& category) = 0;
  // The line to deliver for a message of the category.
  virtual CopiedUString<UTF8> Format(const UTextRange<UTF8>& category,
                                     const UTextRange<UTF8>& text, bool flag) = 0;
  // Delivers one formatted line at once (immediate listeners).
  virtual void Write(const char* begin, const char* end) = 0;
  // Delivers the lines queued since the last flush, oldest first.
  virtual void WriteBatch(const std::vector<CopiedUString<UTF8>>& lines) = 0;
  // True when the listener takes each line at once, through Write.
  virtual bool IsImmediate() = 0;
};

// A line addressed to a named log.
struct LogRecord {
  FileName logName;
  CopiedUString<UTF8> line;
};

class LogWriter {
 public:
  virtual ~LogWriter() = default;

  virtual bool Accepts(const UTextRange<UTF8>& category) = 0;
  virtual CopiedUString<UTF8> Format(const UTextRange<UTF8>& category,
                                     const UTextRange<UTF8>& text) = 0;
  // Delivers the records queued since the last flush, oldest first.
  virtual void WriteBatch(const std::vector<LogRecord>& records) = 0;
};
