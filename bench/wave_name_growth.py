#!/usr/bin/env python3
"""How the compile grows with many wave names: waves given an index and a
new name by assignWaveIndex, and plays of a name that stays shared while the
other names holding the same generated wave are set apart by a store; each
live and in dead branches of compile-time if-else statements, at N, 4N and
16N (as far as the device's wave memory lets the renamed waves, which are
loaded, grow). Both should grow linearly: the exponent of the instruction
counts between two sizes should stay near 1.

    PYTHONPATH=build/python /usr/bin/python3 bench/wave_name_growth.py [--runs N] [--no-callgrind]

For each shape and size it prints the least CPU time of the compiling thread
over fresh processes and, under callgrind, the instructions of one compile
(a process that compiles once less one that does all the same but the
compile), with the exponent log(count at 4N / count at N) / log 4 between
neighbouring sizes.
"""
import argparse
import math
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import fresh_compiles  # noqa: E402

DEVICE = "LUNDEB4"


def dead(statement):
    return f"if (0) {{\n  {statement}}} else {{\n}}\n"


def renames(n, in_dead_branches=False):
    """N waves, each given index K and the name nK."""
    lines = []
    for k in range(n):
        lines.append(f"wave w{k} = ramp(32, 0, {(k + 1) / (n + 1)});\n")
        rename = f'assignWaveIndex(w{k}, {k}, "n{k}");\n'
        lines.append(dead(rename) if in_dead_branches else rename)
    return "".join(lines)


def set_apart_reads(n, in_dead_branches=False):
    """N names holding one generated wave, the odd ones set apart by a store,
    then N plays of the name that stays shared."""
    declared = "".join(f"wave a{k} = ones(32);\n" for k in range(n))
    stores = "".join(f"a{k}[0] = 0.5;\n" for k in range(1, n, 2))
    play = "playWave(a0);\n"
    return declared + stores + (dead(play) if in_dead_branches else play) * n


# Shape, its generator and N: the renamed waves are loaded, and 16N of them
# fill the wave memory of the device.
SHAPES = [
    ("renames", lambda n: renames(n), 375),
    ("renames, dead branches", lambda n: renames(n, True), 1000),
    ("set-apart reads", lambda n: set_apart_reads(n), 1000),
    ("set-apart reads, dead", lambda n: set_apart_reads(n, True), 1000),
]
SCALES = (1, 4, 16)


def least_time(path, runs):
    """A busy machine only ever slows a compile down: the least time is the
    one least disturbed."""
    return min(fresh_compiles.least_time(path, DEVICE) for _ in range(runs))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3, help="fresh processes per time (least)")
    parser.add_argument("--no-callgrind", action="store_true", help="times only")
    args = parser.parse_args()

    callgrind = not args.no_callgrind and shutil.which("valgrind") is not None
    print(f"device {DEVICE}; times: least CPU time of {args.runs} fresh processes"
          + ("; instructions: callgrind, compile only" if callgrind else ""))
    with tempfile.TemporaryDirectory() as folder:
        for name, make, n in SHAPES:
            counts = []
            for scale in SCALES:
                path = pathlib.Path(folder) / "program.ordo"
                path.write_text(make(scale * n))
                row = f"{name:<24}{scale * n:>7}  {least_time(path, args.runs) * 1e3:9.1f} ms"
                if callgrind:
                    counts.append(fresh_compiles.compile_instructions(path, DEVICE))
                    row += f"  {counts[-1]:>15,} instr"
                    if len(counts) > 1:
                        exponent = math.log(counts[-1] / counts[-2]) / math.log(scale / SCALES[len(counts) - 2])
                        row += f"  exponent {exponent:.2f}"
                print(row, flush=True)


if __name__ == "__main__":
    main()
