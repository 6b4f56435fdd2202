// LogManager: the process-wide router of log lines. A line of a category
// goes to every listener that accepts the category (at once or in the next
// batch), and a line addressed to a named log to every writer that accepts
// it (in the next batch). A worker thread, when started, delivers the
// batches once per flush period and recomputes the routes.
//
// The manager is made stopped (its stop event signalled): IsEnabled then
// answers false for every category without taking the lock, so statements
// build no message. The program's own manager stays so, with no sink and no
// worker. AddListener, AddWriter, Start and Stop are there for code that
// wants lines delivered.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "base/log/log_sink.h"
#include "base/strings/copied_ustring.h"
#include "base/sync/critical_section.h"
#include "base/threads/callable.h"
#include "base/threads/event.h"
#include "win32/win32_types.h"

class LogManager : public Callable<void (*)()> {
 public:
  // One second, in microseconds.
  static constexpr std::int64_t kDefaultFlushPeriod = 1'000'000;

  // A stopped manager with no sinks. flushPeriod is the worker's period in
  // microseconds (the largest value: flush only when stopping). Throws
  // Windows::Error when its stop event cannot be made or signalled.
  explicit LogManager(std::int64_t flushPeriod = kDefaultFlushPeriod);
  // Stops the worker, if one runs, and waits for it (it makes its last
  // flush); then frees everything. Lines still queued without a worker are
  // dropped.
  ~LogManager() override;

  // The process-wide manager, made on first use (thread-safe; a failed
  // construction is tried again by the next call) and ended at exit.
  static LogManager& Instance();

  // False at once while stopped. Otherwise the category becomes known (the
  // routes are recomputed when it is new) and the answer is whether a
  // listener or a writer accepts it.
  bool IsEnabled(const UTextRange<UTF8>& category);

  // Formats the line for each listener routed for the category, in route
  // order, and writes it at once to an immediate listener or queues it for
  // the next batch. A category without routes delivers nothing. A listener
  // that throws loses the line; the others still get it.
  void Write(const UTextRange<UTF8>& category, const UTextRange<UTF8>& text, bool flag);

  // Formats the line for each writer routed for the category and queues it
  // with the log name made a FileName (IllegalFileName and
  // IllegalFileNameReserved propagate). A writer whose Format throws loses
  // the line; the others still get it.
  void WriteToLog(const UTextRange<UTF8>& category, const UTextRange<UTF8>& text,
                  const UTextRange<UTF8>& logName);

  // Takes every queue out whole and hands each listener, then each writer,
  // its batch. A sink that throws loses its batch; the others still get
  // theirs.
  void FlushPending();

  // Recomputes, for every known category, which listeners and writers
  // accept it. Routes keep the order of the sink sets.
  void RebuildRoutes();

  // The worker loop: names the thread "Logging", then flushes and recomputes
  // the routes once per flush period until the stop event is signalled, and
  // makes a last flush. Failures of a round are dropped.
  void Call() override;

  // Adds a sink (not owned; it must outlive the manager or be added to no
  // manager) and recomputes the routes.
  void AddListener(LogListener& listener);
  void AddWriter(LogWriter& writer);

  // Start resets the stop event and runs Call on a new worker thread; Stop
  // signals the stop event and waits for the worker. Both do nothing when
  // already in that state; they are meant to be called from one thread.
  // Failures throw Windows::Error.
  void Start();
  void Stop();

  // True while the stop event is signalled.
  bool IsStopped();

  // The categories asked about while running, in byte order.
  std::vector<CopiedUString<UTF8>> KnownCategories();

 private:
  using Category = CopiedUString<UTF8>;

  static win32::DWORD RunWorker(void* manager) noexcept;

  std::set<LogListener*> listeners_;
  std::map<Category, std::vector<LogListener*>, std::less<>> listenerRoutes_;
  std::map<LogListener*, std::vector<CopiedUString<UTF8>>> pendingLines_;
  std::set<LogWriter*> writers_;
  std::map<Category, std::vector<LogWriter*>, std::less<>> writerRoutes_;
  std::map<LogWriter*, std::vector<LogRecord>> pendingRecords_;
  std::set<Category, std::less<>> knownCategories_;
  const std::int64_t flushPeriod_;
  win32::HANDLE worker_ = nullptr;
  CriticalSection lock_;  // recursive: IsEnabled re-enters it in RebuildRoutes
  Windows::Event stopEvent_;
};
