#!/usr/bin/env python3
"""How the compile grows with the number of user functions, and a program
of 8,000 small functions next to `luac5.4 -p` on its Lua twin.

    PYTHONPATH=build/python /usr/bin/python3 bench/function_table_growth.py [--runs N] [--no-callgrind]

Three programs at 8,000, 16,000 and 32,000 four-line functions: definitions
that are never called; the same definitions, each called once; and overloads
of one name, told apart by their signatures, each called once.
For each it prints the median first compile of fresh processes and, under
callgrind, the instructions of the compile (the count of a process that
compiles less that of one that only reads the file and loads the module),
and the growth from 8,000 to 32,000 functions, which is 4 where the compile
grows linearly. Then the function-heavy program at 8,000 functions next to
`luac5.4 -p` on its twin, as compile_side_by_side.py prints it: time ratios
and, under callgrind, instructions per line of both.
"""
import argparse
import itertools
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import codegen_growth  # noqa: E402
import compile_side_by_side  # noqa: E402
import fresh_compiles  # noqa: E402
import ordo_programs  # noqa: E402

SIZES = (8_000, 16_000, 32_000)
LUAC_FUNCTIONS = 8_000


def definitions(n, called=False):
    """n four-line functions, half compile-time and half on a compile-time
    variable, so that a call emits no instruction and 32,000 calls fit the
    program memory; with `called` one call of each."""
    lines = []
    for k in range(n // 2):
        lines += [f"const f{k}(const a, const b) {{", f"  const c = a * {k % 13 + 2} + b;",
                  f"  return c % {k + 7};", "}",
                  f"void g{k}(cvar a, const b) {{", f"  cvar c = a + b * {k % 13 + 2};", f"  c -= {k};", "}"]
    if called:
        for k in range(n // 2):
            lines += [f"const r{k} = f{k}({k}, {k % 13 + 2});", f"g{k}({k}, 3);"]
    return "\n".join(lines) + "\n"


def calls(n):
    return definitions(n, called=True)


def overloads(n):
    """n functions of one name whose 15 parameters are each a const or a
    string, and one call of each."""
    shapes = list(itertools.islice(itertools.product(("const", "string"), repeat=15), n))
    lines = []
    for k, shape in enumerate(shapes):
        parameters = ", ".join(f"{kind} p{i}" for i, kind in enumerate(shape))
        lines += [f"void f({parameters}) {{", f"  cvar c = {k};", "  c += 1;", "}"]
    for shape in shapes:
        lines.append("f(" + ", ".join("1" if kind == "const" else '"s"' for kind in shape) + ");")
    return "\n".join(lines) + "\n"


PROGRAMS = [("definitions", definitions), ("calls", calls), ("overloads", overloads)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="fresh processes per time (median)")
    parser.add_argument("--no-callgrind", action="store_true", help="times only")
    args = parser.parse_args()

    callgrind = not args.no_callgrind and shutil.which("valgrind") is not None
    print(f"device {codegen_growth.DEVICE}; times: median first compile of {args.runs} fresh processes"
          + ("; instructions: callgrind, compile only" if callgrind else ""))
    header = f"{'program':<12}" + "".join(f"  {f'ms {n // 1000}k':>8}" for n in SIZES) + f"  {'32k/8k':>6}"
    if callgrind:
        header += "".join(f"  {f'instr {n // 1000}k':>14}" for n in SIZES) + f"  {'32k/8k':>6}"
    print(header)
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        empty = folder / "empty.ordo"
        empty.write_text("")
        base = fresh_compiles.callgrind_instructions(codegen_growth.child_command(empty, 0)) if callgrind else 0
        for name, make in PROGRAMS:
            paths = []
            for size in SIZES:
                path = folder / f"{name}-{size}.ordo"
                path.write_text(make(size))
                paths.append(path)
            times = [codegen_growth.compile_seconds(path, args.runs) for path in paths]
            row = f"{name:<12}" + "".join(f"  {t * 1e3:8.1f}" for t in times) + f"  {times[-1] / times[0]:6.2f}"
            if callgrind:
                counts = [fresh_compiles.callgrind_instructions(codegen_growth.child_command(path, 1)) - base
                          for path in paths]
                row += "".join(f"  {c:14,}" for c in counts) + f"  {counts[-1] / counts[0]:6.2f}"
            print(row, flush=True)

        lines = ordo_programs.function_heavy_lines(LUAC_FUNCTIONS)
        print(f"\nfunction-heavy: {LUAC_FUNCTIONS:,} functions in {lines:,} lines next to its Lua twin")
        compile_side_by_side.print_header(heap=False)
        compile_side_by_side.compare("function-heavy", lines, args.runs, folder, heap=False)
        if callgrind:
            compile_side_by_side.instructions_per_line("function-heavy", lines, folder)


if __name__ == "__main__":
    main()
