// Building one JSON object by hand, pair by pair: JSONObject::AddPair
// against std::map<std::string, SharingPtr<JSONValue>> doing the same
// inserts, for 10^4, 10^5 and 10^6 distinct names given in name order, in
// reverse order, in a shuffled order, and into one gap (see GapOrder).
//
// Benchmarks are named <order>/<names>/<container> (container oxl or
// std_map), so that bench/compare_medians.py gives the ratios. Each
// iteration starts from an empty container; the names and the one value
// that every member shares are made before the timing, and the container is
// released outside it. The counter heap_per_name is the most heap that one
// build (untimed, before the timed ones) had in use at once, divided by the
// number of names: the container with its names, not the names given.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/json/json_value.h"
#include "bench/heap_usage.h"

namespace {

enum class Order { kSorted, kReverse, kRandom, kGap };

// The names the front chunk of the object's name order holds after
// `reversed` names were added in reverse order: each insert goes to the
// front, and a chunk takes names until it holds the chunk size the map aims
// at for its member count (JSONMemberMap's ChunkTarget: at least 512, else
// 4 << ((bit_width(count) + 1) / 2)); then a new chunk starts in front of it.
std::size_t FrontChunkAfterReversed(std::size_t reversed) {
  std::size_t front = 0;
  for (std::size_t size = 0; size != reversed; ++size) {
    const std::size_t aim = std::size_t{4} << ((std::bit_width(size + 1) + 1) / 2);
    front = front == std::max<std::size_t>(aim, 512) ? 1 : front + 1;
  }
  return front;
}

// Names 0..count-1 into one gap: a fifth of them first, in reverse order (the
// highest names, then the `low` lowest), then all the others in name order,
// each sorting between the low names and the high ones. `low` is what the
// reversed names leave in the front chunk, so that the gap lies at the
// start of a full chunk, where each name of the run once started a chunk of
// its own.
std::vector<std::size_t> GapOrder(std::size_t count) {
  const std::size_t reversed = count / 5;
  const std::size_t low = FrontChunkAfterReversed(reversed);
  std::vector<std::size_t> order;
  order.reserve(count);
  for (std::size_t i = count; i != count - (reversed - low); --i) order.push_back(i - 1);
  for (std::size_t i = low; i != 0; --i) order.push_back(i - 1);
  for (std::size_t i = low; i != count - (reversed - low); ++i) order.push_back(i);
  return order;
}

// Names of equal length, so that their byte order is their number's order.
std::vector<std::string> Names(std::size_t count, Order order) {
  std::vector<std::string> names;
  names.reserve(count);
  char text[32];
  for (std::size_t i = 0; i != count; ++i) {
    std::snprintf(text, sizeof text, "name%08zu", i);
    names.emplace_back(text);
  }
  if (order == Order::kReverse) std::reverse(names.begin(), names.end());
  if (order == Order::kRandom) std::shuffle(names.begin(), names.end(), std::mt19937(34));
  if (order == Order::kGap) {
    std::vector<std::string> sorted = std::move(names);
    names.clear();
    for (const std::size_t i : GapOrder(count)) names.push_back(sorted[i]);
  }
  return names;
}

struct OxlObject {
  using Container = JSONObject;
  static void Add(JSONObject& object, const std::string& name, const SharingPtr<JSONValue>& value) {
    object.AddPair(CopiedUString<UTF8>(UTextRange<UTF8>(name.data(), name.data() + name.size())),
                   SharingPtr<JSONValue>(value));
  }
};

struct StdMap {
  using Container = std::map<std::string, SharingPtr<JSONValue>>;
  static void Add(Container& map, const std::string& name, const SharingPtr<JSONValue>& value) {
    map.insert_or_assign(name, value);
  }
};

template <class Kind>
void Build(benchmark::State& state, const std::string& run, std::size_t count, Order order) {
  const std::vector<std::string> names = Names(count, order);
  const SharingPtr<JSONValue> value(new JSONInteger(1));
  // Counted once per benchmark, in the first of its runs.
  static std::map<std::string, double> heapPerName;
  const auto counted = heapPerName.find(run);
  if (counted != heapPerName.end()) {
    state.counters["heap_per_name"] = counted->second;
  } else {
    bench::StartHeapCounting();
    auto* container = new typename Kind::Container;
    for (const std::string& name : names) Kind::Add(*container, name, value);
    benchmark::DoNotOptimize(container);
    const std::size_t peak = bench::StopHeapCounting();
    delete container;
    const double perName = static_cast<double>(peak) / static_cast<double>(count);
    heapPerName[run] = perName;
    state.counters["heap_per_name"] = perName;
  }
  for (auto _ : state) {
    auto* container = new typename Kind::Container;
    for (const std::string& name : names) Kind::Add(*container, name, value);
    benchmark::DoNotOptimize(container);
    state.PauseTiming();
    delete container;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

const bool registered = [] {
  const struct {
    const char* name;
    Order order;
  } orders[] = {{"sorted", Order::kSorted},
                {"reverse", Order::kReverse},
                {"random", Order::kRandom},
                {"gap", Order::kGap}};
  for (const auto& o : orders) {
    for (const std::size_t count : {10000u, 100000u, 1000000u}) {
      const std::string stem = std::string(o.name) + "/" + std::to_string(count) + "/";
      const Order order = o.order;
      const std::string oxl = stem + "oxl";
      benchmark::RegisterBenchmark(oxl.c_str(), [oxl, count, order](benchmark::State& s) {
        Build<OxlObject>(s, oxl, count, order);
      })->Unit(benchmark::kMillisecond);
      const std::string stdMap = stem + "std_map";
      benchmark::RegisterBenchmark(stdMap.c_str(), [stdMap, count, order](benchmark::State& s) {
        Build<StdMap>(s, stdMap, count, order);
      })->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
