#!/usr/bin/env python3
"""Compile time of the small example programs in a warm process: each fresh
process compiles every example once to warm up, then times `--repeat`
compiles of each; the figure per example is the median over all compiles of
all processes, with the page faults of a timed compile next to it.

    PYTHONPATH=build/python /usr/bin/python3 bench/small_programs_bench.py [--runs N] [--repeat N]
"""
import argparse
import json
import pathlib
import resource
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
EXAMPLES = ROOT / "examples"
DEVICE = "LUNDEB4"


def child(repeat):
    import _ordo_compiler

    programs = {path.name: path.read_text() for path in sorted(EXAMPLES.glob("*.ordo"))}
    wavepath = str(EXAMPLES / "waves")

    def compile_once(text):
        _ordo_compiler.compile_ordo(text, DEVICE, wavepath=wavepath, waveforms=None)

    for text in programs.values():
        compile_once(text)
    result = {}
    for name, text in programs.items():
        times = []
        faults_before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
        for _ in range(repeat):
            start = time.perf_counter()
            compile_once(text)
            times.append(time.perf_counter() - start)
        faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt - faults_before
        result[name] = {"times": times, "faults": faults / repeat}
    print(json.dumps(result))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="fresh processes")
    parser.add_argument("--repeat", type=int, default=200, help="timed compiles per example and process")
    parser.add_argument("--child", type=int, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child is not None:
        child(args.child)
        return

    runs = []
    for _ in range(args.runs):
        out = subprocess.run([sys.executable, __file__, "--child", str(args.repeat)], check=True,
                             capture_output=True, text=True).stdout
        runs.append(json.loads(out))
    print(f"device {DEVICE}, {args.runs} fresh processes x {args.repeat} warm compiles; median time per compile")
    print(f"{'example':<22}{'us':>9}  {'faults':>7}")
    medians = []
    for name in runs[0]:
        times = [t for run in runs for t in run[name]["times"]]
        median = statistics.median(times)
        medians.append(median)
        faults = statistics.median(run[name]["faults"] for run in runs)
        print(f"{name:<22}{median * 1e6:9.1f}  {faults:7.1f}")
    print(f"{'median of examples':<22}{statistics.median(medians) * 1e6:9.1f}")


if __name__ == "__main__":
    main()
