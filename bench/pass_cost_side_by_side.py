#!/usr/bin/env python3
"""The cost of passes whose effects are not kept, next to another build of
the module: programs with many dead branches of compile-time if-else
statements and many cases a compile-time switch does not select, each
holding a wave store or a play, compiled by this build and by the other
one in turn, in fresh processes.

    PYTHONPATH=build/python /usr/bin/python3 bench/pass_cost_side_by_side.py \\
        --other /path/to/other/build/python [--runs N] [--compiles N] [--count N]

For each program it prints the compile time of both builds, the least CPU
time of the compiling thread over all compiles (a few per process, the
processes of the two builds taking turns), and their ratio (this build over
the other); where valgrind is installed, also the instructions one compile
executes under callgrind and their ratio, which a busy machine leaves alone.

    PYTHONPATH=build/python /usr/bin/python3 bench/pass_cost_side_by_side.py --growth [--count N]

prints instead, for this build alone, the instructions of each program with
a quarter of the passes and with all of them, and the exponent between the
two: a pass costs what it touches, so it should stay near 1.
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
WIDTH = 42


# The taken branches and selected cases emit no instruction, so that the
# program fits any target's program memory.
HEAD = "wave w = ones(64);\nwave z = zeros(64);\ncvar d = 0;\n"
TAIL = "playWave(w);\nwait(d);\n"


def dead_branches(count, statement):
    """`count` if-else statements whose untaken branch holds `statement`."""
    return HEAD + f"if (0) {{\n  {statement}\n}} else {{\n  d = d + 1;\n}}\n" * count + TAIL


def unselected_cases(count, statement):
    """`count` compile-time switches whose unselected case holds `statement`."""
    return HEAD + f"switch (1) {{\n  case 0:\n    {statement}\n  case 1:\n    d = d + 1;\n}}\n" * count + TAIL


def uncalled_definitions(count, statement):
    """`count` functions that are never called whose body holds `statement`."""
    return HEAD + "".join(f"void f{k}() {{\n  {statement}\n}}\n" for k in range(count)) + TAIL


STATEMENTS = {
    "sample store": "w[3] = 0.5;",
    "wave store": "w = z;",
    "play": "playWave(w);",
}

# Waves made from the wave that the passes store into: the store blocks their
# reuse, which a pass must take back at its end.
MADE_FROM = 2_000


def made_from(make):
    """The program of `make` with the made waves after its head."""
    made = "".join(f"wave v{k} = scale(w, {(k + 1) / (MADE_FROM + 1)});\n" for k in range(MADE_FROM))
    return lambda count, statement: HEAD + made + make(count, statement).removeprefix(HEAD)


def blocked_regeneration(count, _):
    """A loop in a dead branch that makes the same wave and stores into it in
    every iteration, so that each wave made before is blocked for reuse."""
    loop = f"for (cvar i = 0; i < {count}; i++) {{\n  wave t = ones(64);\n  t[0] = 0.5;\n}}\n"
    return HEAD + "if (0) {\n" + loop + "} else {\n}\n" + TAIL


PROGRAMS = {
    f"{shape} with a {what}": (make, statement)
    for shape, make in (("dead branches", dead_branches), ("unselected cases", unselected_cases))
    for what, statement in STATEMENTS.items()
}
PROGRAMS.update({
    f"{shape}, store into a source": (made_from(make), STATEMENTS["sample store"])
    for shape, make in (("dead branches", dead_branches), ("unselected cases", unselected_cases),
                        ("uncalled functions", uncalled_definitions))
})
PROGRAMS["blocked regeneration in a loop"] = (blocked_regeneration, None)


def growth(this, count):
    print(f"{'program':<{WIDTH}}{'passes':>8}{'Minstr':>10}{'passes':>8}{'Minstr':>10}{'exponent':>10}")
    with tempfile.TemporaryDirectory() as folder:
        for name, (make, statement) in PROGRAMS.items():
            path = pathlib.Path(folder) / "program.ordo"
            counts = []
            for passes in (count // 4, count):
                path.write_text(make(passes, statement))
                counts.append(fresh_compiles.compile_instructions(path, DEVICE, this))
            exponent = math.log(counts[1] / counts[0]) / math.log(4)
            print(f"{name:<{WIDTH}}{count // 4:8}{counts[0] / 1e6:10.1f}{count:8}{counts[1] / 1e6:10.1f}"
                  f"{exponent:10.2f}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--other", help="the other build's python module folder")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--compiles", type=int, default=5, help="compiles per process, the least counts")
    parser.add_argument("--count", type=int, default=32_768, help="passes per program")
    parser.add_argument("--no-instructions", action="store_true", help="leave out the instruction counts")
    parser.add_argument("--growth", action="store_true",
                        help="this build's instructions at a quarter of the passes and at all of them")
    args = parser.parse_args()
    import _ordo_compiler

    this = pathlib.Path(_ordo_compiler.__file__).parent
    if args.growth:
        growth(this, args.count)
        return
    if not args.other:
        parser.error("--other is required")
    count_instructions = shutil.which("valgrind") is not None and not args.no_instructions
    header = f"{'program':<{WIDTH}}{'this ms':>10}{'other ms':>10}{'ratio':>8}"
    if count_instructions:
        header += f"{'this Minstr':>13}{'other Minstr':>13}{'ratio':>8}"
    print(header)
    with tempfile.TemporaryDirectory() as folder:
        for name, (make, statement) in PROGRAMS.items():
            path = pathlib.Path(folder) / "program.ordo"
            path.write_text(make(args.count, statement))
            pairs = [(fresh_compiles.least_time(path, DEVICE, args.compiles, this),
                      fresh_compiles.least_time(path, DEVICE, args.compiles, args.other))
                     for _ in range(args.runs)]
            # A busy machine only ever slows a compile down: the least time
            # of each build is the one least disturbed.
            mine = min(a for a, _ in pairs)
            other = min(b for _, b in pairs)
            row = f"{name:<{WIDTH}}{mine * 1e3:10.1f}{other * 1e3:10.1f}{mine / other:8.2f}"
            if count_instructions:
                mine = fresh_compiles.compile_instructions(path, DEVICE, this)
                other = fresh_compiles.compile_instructions(path, DEVICE, args.other)
                row += f"{mine / 1e6:13.1f}{other / 1e6:13.1f}{mine / other:8.2f}"
            print(row, flush=True)


if __name__ == "__main__":
    main()
