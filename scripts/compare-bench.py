#!/usr/bin/env python3
"""Runs two builds of zarn_bench in turn, several times, and prints for each
benchmark the median of the cells-per-second counter of each, its spread
(lowest and highest), the ratio of the medians, and the pairs: each run of
one build is paired with the run of the other next to it, and the median of
those pairs' ratios is shown with their spread and the number of pairs where
the second build was slower. A benchmark without that counter (a random
draw, a shuffle) is shown by its time, and its ratios are before over after,
so that above 1 is faster either way. Interleaving the runs, and swapping
which build goes first at each pair, spreads the noise of a shared machine
over both. With --repetitions K each run is the best of K repetitions of
--min-time seconds: where other work only ever slows a benchmark down (a
virtual machine's neighbours), the best of a few short ones comes closest
to its undisturbed speed.

    scripts/compare-bench.py BEFORE AFTER [--runs N] [--filter REGEX]
                             [--repetitions K] [--min-time SECONDS]

Pin it to one core and hold the machine's benchmark lock around it. A
benchmark only one of the two has is shown on its own.
"""
import argparse
import json
import statistics
import subprocess
import sys


NANOSECONDS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def run(binary, flt, repetitions, min_time):
    """Each benchmark's cells per second, or its time in ns (a negative
    number, so that the two never mix), the best of its repetitions."""
    command = [binary, "--benchmark_format=json", "--benchmark_filter=" + flt]
    if repetitions > 1:
        command += ["--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=false"]
    if min_time:
        command += ["--benchmark_min_time=%g" % min_time]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if "error_occurred" in b or b.get("run_type", "iteration") != "iteration":
            continue
        value = b["cells"] if "cells" in b else -b["real_time"] * NANOSECONDS[b["time_unit"]]
        name = b.get("run_name", b["name"])
        best[name] = max(best.get(name, value), value)
    return best


def speed_ratio(before, after):
    """Above 1 when after is faster, for a rate and for a (negative) time alike."""
    return after / before if before > 0 else before / after


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--repetitions", type=int, default=1)
    parser.add_argument("--min-time", type=float, default=0)
    args = parser.parse_args()
    samples = {args.before: [], args.after: []}
    for r in range(args.runs):
        order = (args.before, args.after) if r % 2 == 0 else (args.after, args.before)
        for binary in order:
            samples[binary].append(run(binary, args.filter, args.repetitions, args.min_time))
        print(f"run {r + 1} of {args.runs}", file=sys.stderr)

    def values(binary, name):
        return [s[name] for s in samples[binary] if name in s]

    def shown(vals):
        if not vals:
            return f"{'-':>28}"
        if vals[0] < 0:
            times = [-v for v in vals]
            return f"{statistics.median(times):9.4g} ns ({min(times):.4g}-{max(times):.4g})"
        return f"{statistics.median(vals) / 1e6:9.0f} M ({min(vals) / 1e6:.0f}-{max(vals) / 1e6:.0f})"

    def pairs(name):
        ratios = [speed_ratio(b[name], a[name])
                  for b, a in zip(samples[args.before], samples[args.after]) if name in b and name in a]
        if not ratios:
            return ""
        slower = sum(1 for q in ratios if q < 1)
        return (f"{statistics.median(ratios):6.3f} ({min(ratios):.2f}-{max(ratios):.2f}) "
                f"slower {slower}/{len(ratios)}")

    names = []
    for binary in (args.before, args.after):
        for s in samples[binary]:
            names += [n for n in s if n not in names]
    print(f"{'benchmark (cells/s or time: median, spread)':44} {'before':>28} {'after':>28}  "
          f"ratio   pairs: median (spread), after slower")
    for name in names:
        before, after = values(args.before, name), values(args.after, name)
        ratio = f"{speed_ratio(statistics.median(before), statistics.median(after)):6.3f}" if before and after else ""
        print(f"{name:44} {shown(before):>28} {shown(after):>28}  {ratio:6}  {pairs(name)}")


if __name__ == "__main__":
    main()
