#!/usr/bin/env python3
"""Times compile_ordo on a generated 100,000-line program and reports lines
per second and the peak memory of the process.

    PYTHONPATH=build/python /usr/bin/python3 bench/compile_ordo_bench.py [lines] [devtype]
"""
import resource
import sys
import time

import _ordo_compiler


def generate(lines):
    """Constants, compile-time loops and branches, user functions and a few
    run-time statements, repeated in blocks; the run-time part stays small
    enough for the target's program memory."""
    block = [
        "const c{n} = {n} * 3 + 1;",
        "cvar d{n} = c{n} % 7;",
        "if (d{n} > 3) {{",
        "  d{n} = d{n} - 3;",
        "}} else {{",
        "  d{n} = d{n} + 1;",
        "}}",
        "for (cvar k{n} = 0; k{n} < 2; k{n}++) {{",
        "  d{n} += k{n};",
        "}}",
        "const f{n} = scaled(d{n}, 2);",
    ]
    out = ["const scaled(const value, const factor) {", "  return value * factor;", "}",
           "var total = 0;"]
    n = 0
    while len(out) < lines - 1:
        out.extend(line.format(n=n) for line in block)
        if n % 500 == 0:
            out.append(f"total += {n % 100};")
        n += 1
    out = out[:lines - 1]
    # Close a block the cut may have left open.
    depth = sum(line.count("{") - line.count("}") for line in out)
    out.append("}" * depth if depth > 0 else "total += 1;")
    return "\n".join(out) + "\n"


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    devtype = sys.argv[2] if len(sys.argv) > 2 else "LUNDEB4"
    program = generate(lines)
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
