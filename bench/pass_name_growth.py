#!/usr/bin/env python3
"""How the compile grows when passes whose effects are not kept make waves
on one line, each for a different generator call: the pass's end takes the
name counter back, so every pass comes to the names the earlier ones gave
other calls and must pass them by. Three programs, each at N, 4N and 16N
passes:

  - a function making a wave, called in the dead branch of N compile-time
    if-else statements with N different arguments, then once live;
  - a wave function called by N uncalled definitions with N different
    arguments;
  - a compile-time loop of N iterations with a wave made in a dead branch.

    PYTHONPATH=build/python /usr/bin/python3 bench/pass_name_growth.py \\
        [--other /path/to/other/build/python] [--count N] [--runs N] [--no-callgrind]

For each program and size it prints the least CPU time of the compiling
thread over fresh processes and, under callgrind, the instructions of one
compile with the exponent log(count at 4N / count at N) / log 4 between
neighbouring sizes; a pass costs what it touches, so it should stay near 1.
With --other, the same for the other build's module beside it, and the
ratio of the instructions (this build over the other).
"""
import argparse
import math
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import fresh_compiles  # noqa: E402

DEVICE = "MELKA"
SCALES = (1, 4, 16)


def calls_in_dead_branches(n):
    head = "void f(const k) {\n  wave t = sine(32, 1, k, 1);\n  playWave(t);\n}\n"
    branches = "".join(f"if (0) {{\n  f({k + 1});\n}} else {{\n}}\n" for k in range(n))
    return head + branches + "f(0.5);\n"


def uncalled_definitions(n):
    head = "wave g(const k) {\n  return sine(32, 1, k, 1);\n}\n"
    definitions = "".join(f"void f{k}() {{\n  wave t = g({k + 1});\n  playWave(t);\n}}\n" for k in range(n))
    return head + definitions + "wait(1);\n"


def loop_of_dead_branches(n):
    body = ("  if (0) {\n    wave t = sine(32, 1, i, 1);\n    playWave(t);\n  } else {\n    s += 1;\n  }\n")
    return f"cvar s = 0;\nfor (cvar i = 0; i < {n}; i++) {{\n{body}}}\n"


PROGRAMS = [
    ("calls in dead branches", calls_in_dead_branches),
    ("uncalled definitions", uncalled_definitions),
    ("loop of dead branches", loop_of_dead_branches),
]


def exponent(counts, at):
    return math.log(counts[at] / counts[at - 1]) / math.log(SCALES[at] / SCALES[at - 1])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--other", help="the other build's python module folder")
    parser.add_argument("--count", type=int, default=1_000, help="N, the passes of the smallest size")
    parser.add_argument("--runs", type=int, default=3, help="fresh processes per time (least)")
    parser.add_argument("--no-callgrind", action="store_true", help="times only")
    args = parser.parse_args()
    import _ordo_compiler

    builds = [("this", pathlib.Path(_ordo_compiler.__file__).parent)]
    if args.other:
        builds.append(("other", pathlib.Path(args.other)))
    callgrind = not args.no_callgrind and shutil.which("valgrind") is not None
    print(f"device {DEVICE}; times: least CPU time of {args.runs} fresh processes"
          + ("; instructions: callgrind, compile only" if callgrind else ""))
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "program.ordo"
        for name, make in PROGRAMS:
            counts = {build: [] for build, _ in builds}
            for at, scale in enumerate(SCALES):
                path.write_text(make(scale * args.count))
                for build, module in builds:
                    time = min(fresh_compiles.least_time(path, DEVICE, 1, module) for _ in range(args.runs))
                    row = f"{name:<24}{build:<6}{scale * args.count:>7}  {time * 1e3:9.1f} ms"
                    if callgrind:
                        counts[build].append(fresh_compiles.compile_instructions(path, DEVICE, module))
                        row += f"  {counts[build][-1]:>15,} instr"
                        if at > 0:
                            row += f"  exponent {exponent(counts[build], at):.2f}"
                        if build != "this":
                            row += f"  this/other {counts['this'][-1] / counts[build][-1]:.3f}"
                    print(row, flush=True)


if __name__ == "__main__":
    main()
