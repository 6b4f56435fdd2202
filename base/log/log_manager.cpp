#include "base/log/log_manager.h"

#include <utility>

#include "base/errors/windows_error.h"
#include "base/threads/thread_name.h"
#include "base/threads/wait.h"
#include "win32/thread.h"

LogManager::LogManager(std::int64_t flushPeriod) : flushPeriod_(flushPeriod) {
  stopEvent_.Set();  // made stopped
}

LogManager::~LogManager() {
  // The worker waits on the stop event, so it is signalled before the join;
  // a join alone would wait for ever.
  try {
    Stop();
  } catch (...) {
  }
}

LogManager& LogManager::Instance() {
  static LogManager instance;
  return instance;
}

bool LogManager::IsEnabled(const UTextRange<UTF8>& category) {
  if (stopEvent_.Wait(0)) return false;
  CriticalSectionLock lock = lock_.Lock();
  if (knownCategories_.find(category) == knownCategories_.end()) {
    knownCategories_.emplace(category);
    RebuildRoutes();
  }
  auto listeners = listenerRoutes_.find(category);
  if (listeners != listenerRoutes_.end() && !listeners->second.empty()) return true;
  auto writers = writerRoutes_.find(category);
  return writers != writerRoutes_.end() && !writers->second.empty();
}

void LogManager::Write(const UTextRange<UTF8>& category, const UTextRange<UTF8>& text,
                       bool flag) {
  CriticalSectionLock lock = lock_.Lock();
  auto route = listenerRoutes_.find(category);
  if (route == listenerRoutes_.end()) return;
  for (LogListener* listener : route->second) {
    try {
      const bool immediate = listener->IsImmediate();
      CopiedUString<UTF8> line = listener->Format(category, text, flag);
      if (immediate) {
        listener->Write(line.begin(), line.end());
      } else {
        // Queued only once formatted: a failed Format leaves no empty batch.
        pendingLines_[listener].push_back(std::move(line));
      }
    } catch (...) {
      // This listener loses the line; the ones after it still get it.
    }
  }
}

void LogManager::WriteToLog(const UTextRange<UTF8>& category, const UTextRange<UTF8>& text,
                            const UTextRange<UTF8>& logName) {
  CriticalSectionLock lock = lock_.Lock();
  auto route = writerRoutes_.find(category);
  if (route == writerRoutes_.end()) return;
  for (LogWriter* writer : route->second) {
    CopiedUString<UTF8> line;
    try {
      line = writer->Format(category, text);
    } catch (...) {
      continue;  // this writer loses the line; the ones after it still get it
    }
    // Outside the guard: an invalid log name is the caller's fault, not the
    // writer's, and its validation error propagates.
    LogRecord record{FileName(logName), std::move(line)};
    pendingRecords_[writer].push_back(std::move(record));
  }
}

void LogManager::FlushPending() {
  CriticalSectionLock lock = lock_.Lock();
  std::map<LogListener*, std::vector<CopiedUString<UTF8>>> lines;
  lines.swap(pendingLines_);
  for (auto& [listener, batch] : lines) {
    try {
      listener->WriteBatch(batch);
    } catch (...) {
      // The batch is lost; the other listeners still get theirs.
    }
  }
  std::map<LogWriter*, std::vector<LogRecord>> records;
  records.swap(pendingRecords_);
  for (auto& [writer, batch] : records) {
    try {
      writer->WriteBatch(batch);
    } catch (...) {
    }
  }
}

void LogManager::RebuildRoutes() {
  CriticalSectionLock lock = lock_.Lock();
  decltype(listenerRoutes_) listenerRoutes;
  decltype(writerRoutes_) writerRoutes;
  for (const Category& category : knownCategories_) {
    for (LogListener* listener : listeners_) {
      if (listener->Accepts(category)) listenerRoutes[category].push_back(listener);
    }
    for (LogWriter* writer : writers_) {
      if (writer->Accepts(category)) writerRoutes[category].push_back(writer);
    }
  }
  listenerRoutes_.swap(listenerRoutes);
  writerRoutes_.swap(writerRoutes);
}

void LogManager::Call() {
  SetCurrentThreadName("Logging");
  while (!stopEvent_.Wait(flushPeriod_)) {
    try {
      FlushPending();
    } catch (...) {
    }
    try {
      RebuildRoutes();
    } catch (...) {
    }
  }
  try {
    FlushPending();
  } catch (...) {
  }
}

void LogManager::AddListener(LogListener& listener) {
  CriticalSectionLock lock = lock_.Lock();
  listeners_.insert(&listener);
  RebuildRoutes();
}

void LogManager::AddWriter(LogWriter& writer) {
  CriticalSectionLock lock = lock_.Lock();
  writers_.insert(&writer);
  RebuildRoutes();
}

void LogManager::Start() {
  CriticalSectionLock lock = lock_.Lock();
  if (worker_ != nullptr) return;
  stopEvent_.Reset();
  worker_ = win32::CreateThread(nullptr, 0, &LogManager::RunWorker, this, 0, nullptr);
  if (worker_ == nullptr) {
    stopEvent_.Set();
    Windows::ThrowLastError();
  }
}

void LogManager::Stop() {
  stopEvent_.Set();
  win32::HANDLE worker;
  {
    CriticalSectionLock lock = lock_.Lock();
    worker = std::exchange(worker_, nullptr);
  }
  // Joined without the lock: the worker takes it for its last flush.
  Windows::JoinThread(worker);
}

bool LogManager::IsStopped() { return stopEvent_.Wait(0); }

std::vector<CopiedUString<UTF8>> LogManager::KnownCategories() {
  CriticalSectionLock lock = lock_.Lock();
  return {knownCategories_.begin(), knownCategories_.end()};
}

win32::DWORD LogManager::RunWorker(void* manager) noexcept {
  try {
    static_cast<LogManager*>(manager)->Call();
  } catch (...) {
    // Only a failed wait on the stop event gets here; the worker ends.
  }
  return 0;
}
