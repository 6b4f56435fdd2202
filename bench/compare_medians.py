#!/usr/bin/env python3
"""Ratios between the readers of one benchmark run.

Reads Google Benchmark JSON output (a run with --benchmark_repetitions=3 or
more) on standard input. Benchmarks are named <case>/<implementation>; in
each case the implementation named oxl is ours and every other one is a
peer.
Prints each implementation's median elapsed time and the ratio of ours to
it (below 1 means ours is faster), the same for processor time (steadier on a
busy machine), and the median of every counter named *_KiB, *_MiB or
*_per_name with the same ratio. A run with
--benchmark_enable_random_interleaving=true spreads the machine's other load
evenly over the implementations.

    ./json_parse_benchmark --benchmark_repetitions=3 --benchmark_format=json \
        | bench/compare_medians.py
"""
import json
import sys


def main():
    run = json.load(sys.stdin)
    cases = {}
    for entry in run["benchmarks"]:
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        name = entry["run_name"]
        case, _, implementation = name.rpartition("/")
        cases.setdefault(case, {})[implementation] = entry
    for case, implementations in cases.items():
        names = sorted(implementations, key=lambda name: (name != "oxl", name))
        ours = implementations[names[0]]
        print(case)
        for name in names:
            entry = implementations[name]
            line = f"  {name:<10} {entry['real_time']:9.3f} {entry['time_unit']}"
            if name != names[0]:
                line += f" (ours/this {ours['real_time'] / entry['real_time']:5.2f})"
            line += f"   cpu {entry['cpu_time']:9.3f} {entry['time_unit']}"
            if name != names[0]:
                line += f" (ours/this {ours['cpu_time'] / entry['cpu_time']:5.2f})"
            for counter, value in entry.items():
                if counter.endswith(("_KiB", "_MiB", "_per_name")):
                    line += f"   {counter} {value:10.0f}"
                    if name != names[0] and value:
                        line += f" (ours/this {ours[counter] / value:5.2f})"
            print(line)


if __name__ == "__main__":
    main()
