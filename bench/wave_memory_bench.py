#!/usr/bin/env python3
"""Memory and time of a program that generates many waves and plays few:
2,000 generated waves of 16,000 samples, 150 of them cut to 1,024 samples
and played (see ordo_programs.many_waves). Each run is a fresh process that
compiles the program twice; the script prints the medians of the first and
the second compile (wall clock and processor time) and of the process's
growth: its peak resident memory less its resident memory before the first
compile, both read inside the process.

    PYTHONPATH=build/python /usr/bin/python3 bench/wave_memory_bench.py [--runs N] [--played P] [--length L]
"""
import argparse
import json
import pathlib
import resource
import statistics
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import ordo_programs  # noqa: E402

DEVICE = "LUNDEB4"


def resident_kib():
    for line in pathlib.Path("/proc/self/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise RuntimeError("no VmRSS in /proc/self/status")


def child(played, length):
    import _ordo_compiler

    program = ordo_programs.many_waves(played, length)
    before = resident_kib()
    times = []
    cpu = []
    for _ in range(2):
        start = time.perf_counter()
        cpu_start = time.process_time()
        _, extra = _ordo_compiler.compile_ordo(program, DEVICE)
        times.append(time.perf_counter() - start)
        cpu.append(time.process_time() - cpu_start)
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(json.dumps({"times": times, "cpu": cpu, "growth_kib": peak - before, "messages": extra["messages"][:500]}))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="fresh processes (median)")
    parser.add_argument("--played", type=int, default=150)
    parser.add_argument("--length", type=int, default=16000)
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args.played, args.length)
        return
    runs = []
    for _ in range(args.runs):
        out = subprocess.run([sys.executable, __file__, "--child", "--played", str(args.played),
                              "--length", str(args.length)], check=True, capture_output=True, text=True).stdout
        runs.append(json.loads(out))
    first = statistics.median(run["times"][0] for run in runs)
    second = statistics.median(run["times"][1] for run in runs)
    first_cpu = statistics.median(run["cpu"][0] for run in runs)
    second_cpu = statistics.median(run["cpu"][1] for run in runs)
    growth = statistics.median(run["growth_kib"] for run in runs) / 1024
    print(f"{args.played} played waves of {args.length} samples on {DEVICE}, {args.runs} fresh processes, medians: "
          f"first compile {first * 1e3:.0f} ms, second {second * 1e3:.0f} ms ({first / second:.2f}x), "
          f"process growth {growth:.1f} MiB; processor time first {first_cpu * 1e3:.0f} ms, "
          f"second {second_cpu * 1e3:.0f} ms ({first_cpu / second_cpu:.2f}x)")
    if runs[0]["messages"]:
        print(runs[0]["messages"])


if __name__ == "__main__":
    main()
