#include "win32/registry_read_batch.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace win32 {
namespace {

std::atomic<std::uint64_t>& ChangeCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

// A hive found in a batch, with the change count taken before it was.
struct BatchedHive {
  std::string path;
  std::uint64_t changeCount = 0;
  RegistryHiveSnapshot snapshot;
};

// The read batch of the calling thread: how many are open, and the hives
// found in them (one for each root at most, so a list serves).
struct ThreadReadBatch {
  int depth = 0;
  // How many of the open batches are fixed ones.
  int fixedDepth = 0;
  std::vector<BatchedHive> hives;
};

ThreadReadBatch& CurrentReadBatch() {
  thread_local ThreadReadBatch batch;
  return batch;
}

std::vector<BatchedHive>::iterator Held(ThreadReadBatch& batch, const std::string& path) {
  return std::find_if(batch.hives.begin(), batch.hives.end(),
                      [&](const BatchedHive& hive) { return hive.path == path; });
}

}  // namespace

RegistryReadBatch::RegistryReadBatch() noexcept { ++CurrentReadBatch().depth; }

RegistryReadBatch::RegistryReadBatch(Fixed) noexcept : fixed_(true) {
  ThreadReadBatch& batch = CurrentReadBatch();
  ++batch.depth;
  ++batch.fixedDepth;
}

RegistryReadBatch::~RegistryReadBatch() {
  ThreadReadBatch& batch = CurrentReadBatch();
  if (fixed_) --batch.fixedDepth;
  if (--batch.depth == 0) batch.hives.clear();
}

std::uint64_t RegistryHiveChangeCount() noexcept {
  return ChangeCount().load(std::memory_order_acquire);
}

void NoteRegistryHiveChange() noexcept { ChangeCount().fetch_add(1, std::memory_order_release); }

bool FindBatchedRegistryHive(const std::string& path, std::uint64_t changeCount,
                             RegistryHiveSnapshot& out) {
  ThreadReadBatch& batch = CurrentReadBatch();
  if (batch.depth == 0) return false;
  const auto held = Held(batch, path);
  if (held == batch.hives.end()) return false;
  if (batch.fixedDepth == 0 && held->changeCount != changeCount) return false;
  out = held->snapshot;
  return true;
}

void KeepBatchedRegistryHive(const std::string& path, std::uint64_t changeCount,
                             const RegistryHiveSnapshot& snapshot) {
  ThreadReadBatch& batch = CurrentReadBatch();
  if (batch.depth == 0) return;
  auto held = Held(batch, path);
  if (held == batch.hives.end()) {
    batch.hives.push_back(BatchedHive{path, changeCount, snapshot});
  } else {
    held->changeCount = changeCount;
    held->snapshot = snapshot;
  }
}

void ForgetBatchedRegistryHive(const std::string& path) noexcept {
  ThreadReadBatch& batch = CurrentReadBatch();
  const auto held = Held(batch, path);
  if (held != batch.hives.end()) batch.hives.erase(held);
}

}  // namespace win32
