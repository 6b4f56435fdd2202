// Building one JSON object by hand, pair by pair: JSONObject::AddPair
// against std::map<std::string, SharingPtr<JSONValue>> doing the same
// inserts, for 10^4, 10^5 and 10^6 distinct names given in name order, in
// reverse order and in a shuffled order.
//
// Benchmarks are named <order>/<names>/<container> (container oxl or
// std_map), so that bench/compare_medians.py gives the ratios. Each
// iteration starts from an empty container; the names and the one value
// that every member shares are made before the timing, and the container is
// released outside it.
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "base/json/json_value.h"

namespace {

enum class Order { kSorted, kReverse, kRandom };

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
  return names;
}

void OxlObject(benchmark::State& state, std::size_t count, Order order) {
  const std::vector<std::string> names = Names(count, order);
  const SharingPtr<JSONValue> value(new JSONInteger(1));
  for (auto _ : state) {
    auto* object = new JSONObject;
    for (const std::string& name : names) {
      object->AddPair(
          CopiedUString<UTF8>(UTextRange<UTF8>(name.data(), name.data() + name.size())), value);
    }
    benchmark::DoNotOptimize(object);
    state.PauseTiming();
    delete object;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void StdMap(benchmark::State& state, std::size_t count, Order order) {
  const std::vector<std::string> names = Names(count, order);
  const SharingPtr<JSONValue> value(new JSONInteger(1));
  for (auto _ : state) {
    auto* map = new std::map<std::string, SharingPtr<JSONValue>>;
    for (const std::string& name : names) map->insert_or_assign(name, value);
    benchmark::DoNotOptimize(map);
    state.PauseTiming();
    delete map;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

const bool registered = [] {
  const struct {
    const char* name;
    Order order;
  } orders[] = {
      {"sorted", Order::kSorted}, {"reverse", Order::kReverse}, {"random", Order::kRandom}};
  for (const auto& o : orders) {
    for (const std::size_t count : {10000u, 100000u, 1000000u}) {
      const std::string stem = std::string(o.name) + "/" + std::to_string(count) + "/";
      const Order order = o.order;
      benchmark::RegisterBenchmark((stem + "oxl").c_str(), [count, order](benchmark::State& s) {
        OxlObject(s, count, order);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((stem + "std_map").c_str(), [count, order](benchmark::State& s) {
        StdMap(s, count, order);
      })->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
