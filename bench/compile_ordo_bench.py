#!/usr/bin/env python3
"""Times compile_ordo on a generated 100,000-line program and reports lines
per second and the peak memory of the process.

    PYTHONPATH=build/python /usr/bin/python3 bench/compile_ordo_bench.py [lines] [devtype]
"""
import pathlib
import resource
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from ordo_programs import compile_time_heavy  # noqa: E402

import _ordo_compiler  # noqa: E402


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    devtype = sys.argv[2] if len(sys.argv) > 2 else "LUNDEB4"
    program, _ = compile_time_heavy(lines)
    start = time.perf_counter()
    elf, extra = _ordo_compiler.compile_ordo(program, devtype)
    seconds = time.perf_counter() - start
    peak_mib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"{lines} lines on {devtype}: {seconds:.2f} s, {lines / seconds:,.0f} lines/s, "
          f"image {len(elf)} bytes, peak memory {peak_mib:.1f} MiB")
    if extra["messages"]:
        print(extra["messages"][:2000])


if __name__ == "__main__":
    main()
