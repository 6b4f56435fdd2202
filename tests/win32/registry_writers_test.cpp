// Writers of one hive in many processes: the lock they share, what a writer
// killed at any moment leaves, another program writing beside them, a child
// forked while the lock is held, and hosts that do their own thing with
// signals while a writer waits.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/win32/registry_test_support.h"
#include "tests/win32/registry_test_values.h"
#include "tests/win32/temp_directory.h"
#include "win32/error_codes.h"
#include "win32/registry.h"
#include "win32/registry_hive_file.h"
#include "win32/registry_read_batch.h"
#include "win32/registry_write_batch.h"

using namespace win32;

namespace {

using Clock = std::chrono::steady_clock;

// The value's text, however long, or "<none>".
std::u16string QueryLongText(HKEY key, const char16_t* name) {
  std::u16string text(16384, u'\0');
  DWORD size = static_cast<DWORD>(text.size() * 2);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return u"<none>";
  }
  text.resize(size / 2);
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

HKEY OpenMachineKey(const char16_t* path) {
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS
             ? key
             : nullptr;
}

// Waits for the child; its exit code, or 128 plus the signal that ended it.
int ExitOf(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs body in a child process (forked while this process has one thread);
// the child's exit code is body's.
template <typename Body>
pid_t Spawn(Body body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  return child;
}

// A version of the hive's values: v and check hold n, pad a text made of n.
std::u16string PadOf(DWORD n) {
  const std::u16string digits = TempDirectory::Widen(std::to_string(n) + ";");
  std::u16string pad;
  while (pad.size() < 6000) pad += digits;
  return pad;
}

int WriteVersions(unsigned seed) {
  HKEY key = OpenMachineKey(u"Versions");
  if (key == nullptr) return 10;
  for (DWORD n = seed;; n += 7) {
    RegistryWriteBatch batch;
    const std::u16string pad = PadOf(n);
    if (SetDword(key, u"v", n) != ERROR_SUCCESS || SetText(key, u"pad", pad) != ERROR_SUCCESS ||
        SetDword(key, u"check", n) != ERROR_SUCCESS || batch.Commit() != ERROR_SUCCESS) {
      return 11;
    }
  }
}

// Reads the versions until stop is closed at its other end: 0 when every
// read was one whole version and reads saw several, else what went wrong.
int ReadVersions(int stop) {
  HKEY key = OpenMachineKey(u"Versions");
  if (key == nullptr) return 20;
  std::vector<DWORD> seen;
  pollfd ended = {stop, POLLIN, 0};
  while (::poll(&ended, 1, 0) == 0) {
    RegistryReadBatch view;  // the three values from one look at the file
    const DWORD v = QueryDword(key, u"v");
    const DWORD check = QueryDword(key, u"check");
    if (v == ~0u || v != check) return 21;
    if (QueryLongText(key, u"pad") != PadOf(v)) return 22;
    if (seen.empty() || seen.back() != v) seen.push_back(v);
  }
  return seen.size() > 10 ? 0 : 23;
}

}  // namespace

// Eight writers loop over whole versions of the hive, each killed (SIGKILL)
// at random moments and started again, while readers of other processes
// read: every read is one whole version, and the hive is whole afterwards,
// with nothing of the killed writers left beside it after the next write.
TEST(RegistryWriters, WritersKilledAtAnyMomentTearNoRead) {
  PrivateRegistry registry;
  {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Versions");
    ASSERT_EQ(SetDword(key, u"v", 0), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, u"pad", PadOf(0)), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"check", 0), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  std::vector<pid_t> readers;
  for (int reader = 0; reader < 2; ++reader) {
    readers.push_back(Spawn([&] {
      ::close(stop[1]);
      return ReadVersions(stop[0]);
    }));
  }
  ::close(stop[0]);
  std::vector<pid_t> writers;
  unsigned seed = 1;
  for (int writer = 0; writer < 8; ++writer) {
    writers.push_back(Spawn([s = seed++] { return WriteVersions(s); }));
  }
  std::mt19937 draw(12345);
  for (int kills = 0; kills < 40; ++kills) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + draw() % 60));
    pid_t& victim = writers[draw() % writers.size()];
    ::kill(victim, SIGKILL);
    EXPECT_EQ(ExitOf(victim), 128 + SIGKILL) << "a writer failed before it was killed";
    victim = Spawn([s = seed++] { return WriteVersions(s); });
  }
  for (const pid_t writer : writers) {
    ::kill(writer, SIGKILL);
    ExitOf(writer);
  }
  ::close(stop[1]);
  for (const pid_t reader : readers) EXPECT_EQ(ExitOf(reader), 0);

  HKEY key = OpenMachineKey(u"Versions");
  ASSERT_NE(key, nullptr);
  const DWORD last = QueryDword(key, u"v");
  EXPECT_EQ(QueryDword(key, u"check"), last);
  EXPECT_EQ(SetDword(key, u"v", last + 1), ERROR_SUCCESS);  // removes what killed writers left
  RegCloseKey(key);
  const std::string folder = registry.Directory().Path("machine/registry");
  EXPECT_EQ(EntryNames(folder),
            (std::vector<std::string>{"HKEY_LOCAL_MACHINE.reg", "HKEY_LOCAL_MACHINE.reg.write-lock"}));
}

namespace {

// Adds one to the counter under the hive's lock: the value read and the
// value written are one change, as a caller that reads first makes it.
bool Increment(HKEY key, const char16_t* name) {
  RegistryWriteBatch batch;
  if (HoldRegistryHive(key) != ERROR_SUCCESS) return false;
  const DWORD value = QueryDword(key, name);
  return value != ~0u && SetDword(key, name, value + 1) == ERROR_SUCCESS &&
         batch.Commit() == ERROR_SUCCESS;
}

// Another program that writes the hive as the README says: it takes the
// writers' lock, reads the file, writes a whole new file beside it, flushes
// it, renames it into place and lets the lock go. Adds one to "hand".
bool IncrementByHand(const std::string& hive) {
  const int lock = ::open(RegistryHiveLockPath(hive).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) return false;
  std::string text = ReadText(hive);
  const std::string name = "\"hand\"=dword:";
  const std::size_t at = text.find(name);
  bool done = false;
  if (at != std::string::npos) {
    const std::size_t digits = at + name.size();
    const unsigned long value = std::stoul(text.substr(digits, 8), nullptr, 16);
    char next[9];
    std::snprintf(next, sizeof next, "%08lx", value + 1);
    text.replace(digits, 8, next);
    const std::string temporary = hive + ".hand-new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    done = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    done = done && ::rename(temporary.c_str(), hive.c_str()) == 0;
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return done;
}

}  // namespace

// Four library writers and another program writing as the README says add
// to counters of their own at once, with the lock file an earlier version
// made 0644 left at its old path and held there by someone else: no change
// is lost, and the writers' lock file is the one it was.
TEST(RegistryWriters, WritersBesideAnotherProgramAndAnOldLockFileLoseNothing) {
  PrivateRegistry registry;
  const std::string hive = registry.MachineHive();
  const char16_t* names[] = {u"w0", u"w1", u"w2", u"w3"};
  {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Counters");
    for (const char16_t* name : names) ASSERT_EQ(SetDword(key, name, 0), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, u"hand", 0), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  const std::string old = hive + ".lock";
  const int held = ::open(old.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::fchmod(held, 0644), 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const ino_t lockFile = [&] {
    struct stat info = {};
    ::stat(RegistryHiveLockPath(hive).c_str(), &info);
    return info.st_ino;
  }();

  constexpr int kEach = 250;
  std::vector<pid_t> writers;
  for (const char16_t* name : names) {
    writers.push_back(Spawn([name] {
      HKEY key = OpenMachineKey(u"Counters");
      for (int round = 0; round < kEach; ++round) {
        if (key == nullptr || !Increment(key, name)) return 1;
      }
      return 0;
    }));
  }
  writers.push_back(Spawn([&] {
    for (int round = 0; round < kEach; ++round) {
      if (!IncrementByHand(hive)) return 1;
    }
    return 0;
  }));
  for (const pid_t writer : writers) EXPECT_EQ(ExitOf(writer), 0);
  ::close(held);

  HKEY key = OpenMachineKey(u"Counters");
  ASSERT_NE(key, nullptr);
  for (const char16_t* name : names) EXPECT_EQ(QueryDword(key, name), DWORD{kEach});
  EXPECT_EQ(QueryDword(key, u"hand"), DWORD{kEach});
  RegCloseKey(key);
  struct stat info = {};
  ASSERT_EQ(::stat(RegistryHiveLockPath(hive).c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, lockFile);
  ASSERT_EQ(::stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);  // left as it was
}

namespace {

// Whether another writer could take the hive's lock now.
bool LockIsFree(const std::string& hive) {
  const int fd = ::open(RegistryHiveLockPath(hive).c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

// A prefork server: one thread holds the hive (a write batch) while the main
// thread forks a worker, which never runs another program. Once the batch
// ends the lock is free, though the worker still has the descriptor: other
// processes' writes and the worker's own go through. A child that ends the
// batch it inherited does not let go of its parent's lock.
TEST(RegistryWriters, AWorkerForkedWhileTheLockIsHeldHoldsNothing) {
  PrivateRegistry registry;
  const std::string hive = registry.MachineHive();
  {
    HKEY key = Create(HKEY_LOCAL_MACHINE, u"Prefork");
    ASSERT_EQ(SetDword(key, u"server", 0), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  const pid_t server = Spawn([&] {
    int go[2], holding[2], commit[2];
    if (::pipe(go) != 0 || ::pipe(holding) != 0 || ::pipe(commit) != 0) return 1;
    std::thread holder([&] {
      HKEY key = OpenMachineKey(u"Prefork");
      RegistryWriteBatch batch;
      char byte = HoldRegistryHive(key) == ERROR_SUCCESS ? 'h' : 'x';
      // A child of this very thread that ends the batch it inherited lets
      // go of nothing: the lock is this thread's.
      const pid_t child = ::fork();
      if (child == 0) ::_exit(EndRegistryWriteBatch() == ERROR_SUCCESS ? 0 : 1);
      if (ExitOf(child) != 0 || LockIsFree(hive) || SetDword(key, u"server", 1) != 0) byte = 'x';
      if (::write(holding[1], &byte, 1) != 1 || ::read(commit[0], &byte, 1) != 1) return;
      batch.Commit();
      RegCloseKey(key);
    });
    char byte = 0;
    if (::read(holding[0], &byte, 1) != 1 || byte != 'h') {
      holder.detach();
      return 2;
    }
    const pid_t worker = ::fork();
    if (worker == 0) {
      // The worker waits until it is told to write, then writes; it ends
      // with the server.
      ::close(go[1]);
      char order = 0;
      if (::read(go[0], &order, 1) != 1) ::_exit(1);
      HKEY key = OpenMachineKey(u"Prefork");
      ::_exit(key != nullptr && SetDword(key, u"worker", 1) == ERROR_SUCCESS ? 0 : 3);
    }
    if (::write(commit[1], "c", 1) != 1) return 4;
    holder.join();
    if (!LockIsFree(hive)) return 5;  // the worker shares the open file, yet holds nothing
    const pid_t other = ::fork();
    if (other == 0) {
      HKEY key = OpenMachineKey(u"Prefork");
      ::_exit(key != nullptr && SetDword(key, u"other", 1) == ERROR_SUCCESS ? 0 : 6);
    }
    if (const int code = ExitOf(other); code != 0) return code;
    if (::write(go[1], "g", 1) != 1) return 7;
    return ExitOf(worker);
  });
  EXPECT_EQ(ExitOf(server), 0);
  HKEY key = OpenMachineKey(u"Prefork");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(QueryDword(key, u"server"), 1u);
  EXPECT_EQ(QueryDword(key, u"other"), 1u);
  EXPECT_EQ(QueryDword(key, u"worker"), 1u);
  RegCloseKey(key);
}

namespace {

void Ignore(int) {}

// What a host does with the signal an earlier way of waiting took over.
struct Disposition {
  const char* name;
  void (*handler)(int);
  int flags;
  bool blockAll;
};

}  // namespace

// A writer behind a lock that stays held gives up at 30 s with 32, in hosts
// that do each thing with their signals; the host's disposition is as it
// set it. The hosts wait side by side.
TEST(RegistryWriters, AWriterWaitsNoLongerThan30SecondsWhateverItsHostDoesWithSignals) {
  PrivateRegistry registry;
  const std::string hive = registry.MachineHive();
  RegCloseKey(Create(HKEY_LOCAL_MACHINE, u"Waits"));
  const int lock = ::open(RegistryHiveLockPath(hive).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  const Disposition rows[] = {
      {"its own handler", &Ignore, 0, false},
      {"its own handler with SA_RESTART", &Ignore, SA_RESTART, false},
      {"SIG_IGN", SIG_IGN, 0, false},
      {"SIG_DFL", SIG_DFL, 0, false},
      {"every signal blocked", SIG_DFL, 0, true},
  };
  std::vector<pid_t> hosts;
  for (const Disposition& row : rows) {
    hosts.push_back(Spawn([&row] {
      const int signal = SIGRTMAX - 3;
      struct sigaction action = {};
      action.sa_handler = row.handler;
      sigemptyset(&action.sa_mask);
      action.sa_flags = row.flags;
      ::sigaction(signal, &action, nullptr);
      if (row.blockAll) {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
      }
      HKEY key = OpenMachineKey(u"Waits");
      const auto start = Clock::now();
      const LSTATUS status = SetDword(key, u"v", 1);
      const auto spent = Clock::now() - start;
      if (status != ERROR_SHARING_VIOLATION) return 1;
      if (spent < std::chrono::seconds(29) || spent > std::chrono::seconds(45)) return 2;
      struct sigaction now = {};
      ::sigaction(signal, nullptr, &now);
      return now.sa_handler == row.handler && (now.sa_flags & SA_RESTART) == row.flags ? 0 : 3;
    }));
  }
  for (std::size_t host = 0; host < hosts.size(); ++host) {
    EXPECT_EQ(ExitOf(hosts[host]), 0) << rows[host].name;
  }
  ::close(lock);
}
