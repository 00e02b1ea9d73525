#!/usr/bin/env python3
"""How the compile grows with the nesting or length of run-time code: nested
ifs, nested while loops, else-if chains, one long expression and the cases of
a switch, each at N and 4N. Code generation should grow linearly, so the
exponent of the instruction counts between the two sizes should stay near 1.

    PYTHONPATH=build/python /usr/bin/python3 bench/codegen_growth.py [--runs N] [--no-callgrind]

For each shape and size it prints the median compile time over fresh
processes and, under callgrind, the instructions of the compile (the count of
a process that compiles less that of one that only reads the file and loads
the module). The exponent is log(count at 4N / count at N) / log 4.
"""
import argparse
import math
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from fresh_compiles import callgrind_instructions  # noqa: E402

DEVICE = "LUNDEB4"


def nested_ifs(n):
    opened = "".join(f"if (x < {k + 1000}) {{\nx += 1;\n" for k in range(n))
    return "var x = 0;\n" + opened + "}\n" * n


def nested_whiles(n):
    opened = "".join(f"while (x < {k + 1000}) {{\nx += 1;\n" for k in range(n))
    return "var x = 0;\n" + opened + "}\n" * n


def else_if_chain(n):
    arms = " else ".join(f"if (x == {k}) {{\nx += {k % 7 + 1};\n}}" for k in range(n))
    return "var x = 0;\n" + arms + " else {\nx += 9;\n}\n"


def long_expression(n):
    terms = " + ".join(f"x * {k % 5 + 2}" if k % 2 else "x" for k in range(n))
    return "var x = 1;\nvar y = 0;\ny = " + terms + ";\n"


def switch_cases(n):
    cases = "".join(f"case {k}:\nx += {k % 7 + 1};\n" for k in range(n))
    return "var x = 0;\nswitch (x) {\n" + cases + "default:\nx += 9;\n}\n"


# Shape, its generator and N: the deep shapes go up to the nesting limit at 4N.
SHAPES = [
    ("nested ifs", nested_ifs, 100),
    ("nested whiles", nested_whiles, 100),
    ("else-if chain", else_if_chain, 100),
    ("long expression", long_expression, 100),
    ("switch cases", switch_cases, 1000),
]


def child(path, compiles):
    import _ordo_compiler

    code = pathlib.Path(path).read_text()
    for _ in range(compiles):
        start = time.perf_counter()
        _ordo_compiler.compile_ordo(code, DEVICE)
        print(time.perf_counter() - start)


def child_command(path, compiles):
    return [sys.executable, __file__, "--child", str(path), str(compiles)]


def compile_seconds(path, runs):
    times = []
    for _ in range(runs):
        out = subprocess.run(child_command(path, 1), check=True, capture_output=True, text=True).stdout
        times.append(float(out.split()[0]))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="fresh processes per time (median)")
    parser.add_argument("--no-callgrind", action="store_true", help="times only")
    parser.add_argument("--child", nargs=2, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args.child[0], int(args.child[1]))
        return

    callgrind = not args.no_callgrind and shutil.which("valgrind") is not None
    print(f"device {DEVICE}; times: median first compile of {args.runs} fresh processes"
          + ("; instructions: callgrind, compile only" if callgrind else ""))
    print(f"{'shape':<16}{'N':>6}  {'ms':>8}  {'ms 4N':>8}" + (f"  {'instr':>14}  {'instr 4N':>14}  {'exp':>5}"
                                                              if callgrind else ""))
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        empty = folder / "empty.ordo"
        empty.write_text("")
        base = callgrind_instructions(child_command(empty, 0)) if callgrind else 0
        for name, make, n in SHAPES:
            paths = []
            for size in (n, 4 * n):
                path = folder / f"{name.replace(' ', '-')}-{size}.ordo"
                path.write_text(make(size))
                paths.append(path)
            times = [compile_seconds(path, args.runs) for path in paths]
            row = f"{name:<16}{n:>6}  {times[0] * 1e3:8.1f}  {times[1] * 1e3:8.1f}"
            if callgrind:
                counts = [callgrind_instructions(child_command(path, 1)) - base for path in paths]
                exponent = math.log(counts[1] / counts[0]) / math.log(4)
                row += f"  {counts[0]:14,}  {counts[1]:14,}  {exponent:5.2f}"
            print(row, flush=True)


if __name__ == "__main__":
    main()
