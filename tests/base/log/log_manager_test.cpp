/*
 * Exercises a log manager through sinks that record what they are given. To get a line through, a
 * test adds its sinks, calls Start and asks IsEnabled for the category, since a category never
 * asked about has no routes. A line passes through the sink's Format and then goes out at once, or
 * waits for a batch that FlushPending, the worker's period or Stop delivers. Sinks are declared
 * before their manager so that they outlive it, because its destructor still delivers pending
 * lines.
 */
#include "base/log/log_manager.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/log/log_message.h"
#include "base/strings/file_name.h"
#include "base/threads/thread_name.h"

namespace {

using Lines = std::vector<std::string>;

// The longest period there is, so the worker neither flushes nor rebuilds routes by the clock.
// Tests that compare exact batches or count calls to Accepts depend on that.
constexpr std::int64_t kNoPeriodicFlush = std::numeric_limits<std::int64_t>::max();

std::string Str(const UTextRange<UTF8>& text) { return std::string(text.begin(), text.end()); }

// What a sink saw. The worker calls sinks on its own thread while the test
// reads, so everything is behind a mutex.
class Recorder {
 public:
  // The list is a field of the derived sink, guarded by the mutex of this base class.
  void Note(std::vector<std::string>& list, std::string entry) {
    {
      // The inner block releases the mutex before the notification, so the woken thread does not
      // have to wait for it.
      std::lock_guard<std::mutex> lock(mutex_);
      list.push_back(std::move(entry));
    }
    changed_.notify_all();
  }
  // Returns a copy made under the lock, so the caller can compare it while the worker goes on
  // adding entries.
  template <class T>
  T Read(const T& field) {
    std::lock_guard<std::mutex> lock(mutex_);
    return field;
  }
  // Waits (up to ten seconds) until the predicate holds.
  template <class Predicate>
  bool WaitFor(Predicate predicate) {
    // The predicate runs with the mutex held, so it must read the fields directly; calling Read
    // from it would lock the same mutex twice.
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns false if the time runs out, so a missing flush fails the test and does not hang it.
    return changed_.wait_for(lock, std::chrono::seconds(10), predicate);
  }

 protected:
  std::mutex mutex_;
  std::condition_variable changed_;
};

class TestListener : public LogListener, public Recorder {
 public:
  explicit TestListener(std::string accepted, bool immediate = false)
      : accepted_(std::move(accepted)), immediate_(immediate) {}

  // Notes each question, which lets a test count how often routes are rebuilt. The lock also
  // covers accepted_, which Accept may change while the worker is asking.
  bool Accepts(const UTextRange<UTF8>& category) override {
    std::lock_guard<std::mutex> lock(mutex_);
    asked.push_back(Str(category));
    return Str(category) == accepted_;
  }
  CopiedUString<UTF8> Format(const UTextRange<UTF8>& category, const UTextRange<UTF8>& text,
                             bool flag) override {
    if (failFormat) throw std::runtime_error("format failed");
    std::string line = Str(category) + ":" + Str(text) + (flag ? ":flag" : "");
    return CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(line)));
  }
  void Write(const char* begin, const char* end) override {
    // Throws before noting the line, so a failed write leaves no trace in "written".
    if (failWrite) throw std::runtime_error("write failed");
    Note(written, std::string(begin, end));
  }
  void WriteBatch(const std::vector<CopiedUString<UTF8>>& lines) override {
    // Joins the lines into one entry, so the size of "batches" is the number of batches and not of
    // lines.
    std::string batch;
    for (const auto& line : lines) batch += Str(line) + ";";
    // Must come before the batch is noted: a test waits for the first batch and then reads the
    // first thread name without waiting again.
    Note(threadNames, Str(ThreadNameText()));
    Note(batches, batch);
    // Throws after noting, so a test can see that a failed batch was offered, and how many times.
    if (failBatches) throw std::runtime_error("sink failed");
  }
  bool IsImmediate() override { return immediate_; }

  // Changes the answer of a listener already in use; it takes effect when the manager next
  // rebuilds its routes.
  void Accept(std::string category) {
    std::lock_guard<std::mutex> lock(mutex_);
    accepted_ = std::move(category);
  }

  Lines asked, written, batches, threadNames;
  // These switches are not covered by the mutex, so set them before lines are written or between
  // flushes.
  bool failBatches = false;
  bool failFormat = false;
  bool failWrite = false;

 private:
  std::string accepted_;
  const bool immediate_;
};

class TestWriter : public LogWriter, public Recorder {
 public:
  explicit TestWriter(std::string accepted) : accepted_(std::move(accepted)) {}

  // Needs no lock, unlike the listener's version, because accepted_ never changes after
  // construction.
  bool Accepts(const UTextRange<UTF8>& category) override { return Str(category) == accepted_; }
  CopiedUString<UTF8> Format(const UTextRange<UTF8>& category,
                             const UTextRange<UTF8>& text) override {
    if (failFormat) throw std::runtime_error("format failed");
    std::string line = Str(category) + ":" + Str(text);
    return CopiedUString<UTF8>(UTextRange<UTF8>(std::string_view(line)));
  }
  void WriteBatch(const std::vector<LogRecord>& records) override {
    std::string batch;
    // Each record carries the name of its log, so one batch can hold lines for several logs:
    // "client.log=debug:to a log;".
    for (const auto& record : records) batch += Str(record.logName.Text()) + "=" + Str(record.line) + ";";
    Note(batches, batch);
    if (failBatches) throw std::runtime_error("sink failed");
  }

  Lines batches;
  bool failBatches = false;
  bool failFormat = false;

 private:
  std::string accepted_;
};

// Counts how often a message operand is evaluated, which shows whether a disabled log statement
// costs anything.
int messagesBuilt = 0;

const char* BuildMessage() {
  ++messagesBuilt;
  return "expensive";
}

}  // namespace

TEST(LogManager, ProcessWideManagerIsStoppedAndBuildsNoMessage) {
  EXPECT_FALSE(IsLogEnabled("critical"));
  EXPECT_FALSE(IsLogEnabled("debug"));
  LogManager& manager = LogManager::Instance();
  EXPECT_EQ(&manager, &LogManager::Instance());
  EXPECT_TRUE(manager.IsStopped());
  // The operands must not be evaluated while the category is disabled, so BuildMessage is not
  // called.
  OXL_LOG("critical") << BuildMessage() << 42;
  // If the macro expanded to a bare "if", the else below would belong to it and would run, because
  // the category is disabled. The statement must leave the else to its caller.
  if (true) OXL_LOG("debug") << BuildMessage();
  else ADD_FAILURE() << "the statement took the else branch of its caller";
  EXPECT_EQ(messagesBuilt, 0);
  EXPECT_TRUE(manager.KnownCategories().empty());  // a stopped manager records nothing
}

TEST(LogManager, RunningManagerLearnsCategoriesAndRebuildsRoutesOncePerNewOne) {
  TestListener listener("other");
  LogManager manager(kNoPeriodicFlush);
  manager.AddListener(listener);
  EXPECT_FALSE(manager.IsEnabled("debug"));  // stopped: not even asked
  EXPECT_TRUE(manager.KnownCategories().empty());
  manager.Start();
  EXPECT_FALSE(manager.IsStopped());
  EXPECT_FALSE(manager.IsEnabled("debug"));
  // The category is known by now, so this call must answer from the existing routes without asking
  // the listener.
  EXPECT_FALSE(manager.IsEnabled("debug"));
  EXPECT_EQ(listener.Read(listener.asked), (Lines{"debug"}));  // one rebuild
  EXPECT_TRUE(manager.IsEnabled("other"));
  // A new category rebuilds the routes of all known ones, so "debug" is asked about a second time
  // before "other".
  EXPECT_EQ(listener.Read(listener.asked), (Lines{"debug", "debug", "other"}));
  const auto known = manager.KnownCategories();
  ASSERT_EQ(known.size(), 2u);
  EXPECT_EQ(Str(known[0]), "debug");
  EXPECT_EQ(Str(known[1]), "other");
  manager.Stop();
  EXPECT_TRUE(manager.IsStopped());
  // The listener accepts "other", yet a stopped manager reports every category as disabled.
  EXPECT_FALSE(manager.IsEnabled("other"));
}

TEST(LogManager, LinesGoToAcceptingListenersAtOnceOrInBatches) {
  TestListener immediate("debug", true);
  TestListener queued("debug");
  TestListener elsewhere("critical", true);
  LogManager manager(kNoPeriodicFlush);
  manager.AddListener(immediate);
  manager.AddListener(queued);
  manager.AddListener(elsewhere);
  manager.Start();
  // More than a check: this call makes the category known and builds its routes. Without it the
  // lines below would be lost like the "unknown" one.
  ASSERT_TRUE(manager.IsEnabled("debug"));
  ASSERT_TRUE(manager.IsEnabled("critical"));
  manager.Write("debug", "one", false);
  manager.Write("debug", "two", true);
  manager.Write("unknown", "lost", false);  // never asked about: no routes
  // The immediate listener has both lines as soon as Write returns, while the queued one has
  // nothing until the flush.
  EXPECT_EQ(immediate.Read(immediate.written), (Lines{"debug:one", "debug:two:flag"}));
  EXPECT_TRUE(queued.Read(queued.batches).empty());
  EXPECT_TRUE(elsewhere.Read(elsewhere.written).empty());
  manager.FlushPending();
  EXPECT_EQ(queued.Read(queued.batches), (Lines{"debug:one;debug:two:flag;"}));
  manager.FlushPending();  // nothing new: no batch
  EXPECT_EQ(queued.Read(queued.batches).size(), 1u);
  manager.Stop();
}

TEST(LogManager, LogMessagesGoToListenersOrToTheNamedLog) {
  TestListener listener("debug", true);
  TestWriter writer("debug");
  LogManager manager(kNoPeriodicFlush);
  manager.AddListener(listener);
  manager.AddWriter(writer);
  manager.Start();
  ASSERT_TRUE(manager.IsEnabled("debug"));
  {
    // The empty log name sends the message to listeners. The line is written when the message is
    // destroyed, hence the braces around each one.
    LogMessage message(manager, "debug", UTextRange<UTF8>());
    message.Append("code ") << 42 << ' ' << "end";
  }
  // Two levels put four spaces before the text. The level stays in force until it is set back, so
  // it must return to 0 before the next message.
  LogIndentation() = 2;
  { LogMessage(manager, "debug", UTextRange<UTF8>()).Stream() << "indented"; }
  LogIndentation() = 0;
  {
    LogMessage message(manager, "debug", UTextRange<UTF8>());
    message.Indent(0);
    // Indent(0) adds nothing and Indent(300) adds all 300 spaces, so a long indentation is not cut
    // short.
    message.Indent(300);
  }
  { LogMessage(manager, "debug", "client.log").Stream() << "to a log"; }
  { LogMessage(manager, "debug", "a/b").Stream() << "dropped"; }  // no exception leaves
  // A direct call reports an illegal log name by throwing, while LogMessage drops the line,
  // because its write happens in a destructor.
  EXPECT_THROW(manager.WriteToLog("debug", "x", ".."), IllegalFileNameReserved);

  EXPECT_EQ(listener.Read(listener.written),
            (Lines{"debug:code 42 end", "debug:    indented", "debug:" + std::string(300, ' ')}));
  // Writers have no immediate mode; their records wait for a flush.
  EXPECT_TRUE(writer.Read(writer.batches).empty());
  manager.FlushPending();
  EXPECT_EQ(writer.Read(writer.batches), (Lines{"client.log=debug:to a log;"}));
  manager.Stop();
}

TEST(LogManager, FailingSinkLosesItsBatchButOthersGetTheirs) {
  TestListener failing("debug");
  TestListener healthy("debug");
  TestWriter failingWriter("debug");
  TestWriter healthyWriter("debug");
  failing.failBatches = true;
  failingWriter.failBatches = true;
  LogManager manager(kNoPeriodicFlush);
  manager.AddListener(failing);
  manager.AddListener(healthy);
  manager.AddWriter(failingWriter);
  manager.AddWriter(healthyWriter);
  manager.Start();
  ASSERT_TRUE(manager.IsEnabled("debug"));
  manager.Write("debug", "line", false);
  manager.WriteToLog("debug", "record", "app.log");
  // Two sinks throw during this flush. The manager must catch both exceptions and still serve the
  // others.
  EXPECT_NO_THROW(manager.FlushPending());
  EXPECT_EQ(healthy.Read(healthy.batches), (Lines{"debug:line;"}));
  EXPECT_EQ(healthyWriter.Read(healthyWriter.batches), (Lines{"app.log=debug:record;"}));
  EXPECT_EQ(failing.Read(failing.batches).size(), 1u);
  // The sink works again, so an unchanged count means that the manager discarded the batch and is
  // not merely failing to deliver it.
  failing.failBatches = false;
  manager.FlushPending();  // the failed batch is not delivered again
  EXPECT_EQ(failing.Read(failing.batches).size(), 1u);
  manager.Stop();
}

// Here the sink throws inside the call that writes the line, before anything is queued for it,
// unlike the failing batches of the previous test.
TEST(LogManager, SinkThatThrowsWhileALineIsRoutedLosesOnlyItsOwnLines) {
  enum class Sink { kImmediateListener, kQueuedListener, kWriter };
  struct Case {
    const char* name;
    Sink sink;
    bool failFormat;
    bool failWrite;
    Lines expected;  // what the good sink gets, lines or batches
  } cases[] = {
      {"immediate listener, Format throws", Sink::kImmediateListener, true, false,
       {"debug:one", "debug:two", "debug:three"}},
      {"immediate listener, Write throws", Sink::kImmediateListener, false, true,
       {"debug:one", "debug:two", "debug:three"}},
      {"queued listener, Format throws", Sink::kQueuedListener, true, false,
       {"debug:one;debug:two;debug:three;"}},
      {"writer, Format throws", Sink::kWriter, true, false,
       {"app.log=debug:one;app.log=debug:two;app.log=debug:three;"}},
  };
  for (const Case& c : cases) {
    // Routes follow the sinks' addresses; the elements of an array are in
    // address order, so the throwing sink is first in one round and last in
    // the other.
    for (int throwing : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (throwing == 0 ? ", routed first" : ", routed last"));
      const bool immediate = c.sink == Sink::kImmediateListener;
      // The sinks hold a mutex and cannot be copied or moved; the elements are built in place from
      // these expressions.
      TestListener listeners[2] = {TestListener("debug", immediate),
                                   TestListener("debug", immediate)};
      TestWriter writers[2] = {TestWriter("debug"), TestWriter("debug")};
      LogManager manager(kNoPeriodicFlush);
      if (c.sink == Sink::kWriter) {
        writers[throwing].failFormat = c.failFormat;
        for (TestWriter& writer : writers) manager.AddWriter(writer);
      } else {
        listeners[throwing].failFormat = c.failFormat;
        listeners[throwing].failWrite = c.failWrite;
        for (TestListener& listener : listeners) manager.AddListener(listener);
      }
      manager.Start();
      ASSERT_TRUE(manager.IsEnabled("debug"));
      // Several lines show that the good sink keeps its route after the first exception, and that
      // the throwing one does no harm on later lines either.
      for (const char* line : {"one", "two", "three"}) {
        if (c.sink == Sink::kWriter) {
          EXPECT_NO_THROW(manager.WriteToLog("debug", line, "app.log"));
        } else {
          EXPECT_NO_THROW(manager.Write("debug", line, false));
        }
      }
      manager.FlushPending();
      // The index of the other sink: 1 when the first throws, 0 when the second does.
      const int good = 1 - throwing;
      if (c.sink == Sink::kWriter) {
        EXPECT_EQ(writers[good].Read(writers[good].batches), c.expected);
        EXPECT_TRUE(writers[throwing].Read(writers[throwing].batches).empty());
      } else {
        TestListener& healthy = listeners[good];
        TestListener& failing = listeners[throwing];
        EXPECT_EQ(healthy.Read(immediate ? healthy.written : healthy.batches), c.expected);
        // Both lists are checked, so the failing listener got nothing by either path, whichever
        // method threw.
        EXPECT_TRUE(failing.Read(failing.written).empty());
        EXPECT_TRUE(failing.Read(failing.batches).empty());
      }
      manager.Stop();
    }
  }
}

TEST(LogManager, WorkerFlushesEachPeriodOnANamedThreadAndOnceMoreWhenStopped) {
  TestListener listener("debug");
  // The period is given in microseconds.
  LogManager manager(10'000);  // 10 ms
  manager.AddListener(listener);
  manager.Start();
  ASSERT_TRUE(manager.IsEnabled("debug"));
  manager.Write("debug", "first", false);
  // No test code flushes here, so the batch can come only from the worker's own period.
  ASSERT_TRUE(listener.WaitFor([&] { return !listener.batches.empty(); }));
  EXPECT_EQ(listener.Read(listener.batches)[0], "debug:first;");
  const std::string name = listener.Read(listener.threadNames)[0];
  // rfind with position 0 looks only at the start of the name, so this is a test for the prefix.
  EXPECT_EQ(name.rfind("Logging (", 0), 0u) << name;

  // The worker recomputes the routes: a category the listener starts to
  // accept is enabled without anyone asking again.
  EXPECT_FALSE(manager.IsEnabled("late"));
  // The category became known through the question above, so the worker includes it when it next
  // rebuilds the routes.
  listener.Accept("late");
  bool enabled = false;
  // At most 1000 waits of 5 ms, about five seconds, although a period of 10 ms should need only a
  // few.
  for (int i = 0; i != 1000 && !enabled; ++i) {
    enabled = manager.IsEnabled("late");
    if (!enabled) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(enabled);

  manager.Write("late", "last", false);
  manager.Stop();  // the last flush happens before Stop returns
  // The worker's period may deliver the line before Stop does, so only the last batch is checked.
  // No wait is needed, since Stop returns after the final flush.
  EXPECT_EQ(listener.Read(listener.batches).back(), "late:last;");
}

TEST(LogManager, DestroyingARunningManagerStopsItsWorker) {
  TestListener listener("debug");
  {
    LogManager manager(kNoPeriodicFlush);
    manager.AddListener(listener);
    manager.Start();
    ASSERT_TRUE(manager.IsEnabled("debug"));
    manager.Write("debug", "pending", false);
  }
  // Leaving the block destroyed the manager without a call to Stop; the pending line must still
  // have arrived, exactly once.
  EXPECT_EQ(listener.Read(listener.batches), (Lines{"debug:pending;"}));
}
