#!/usr/bin/env python3
"""compile_ordo next to a bytecode compiler: generated Ordo programs and their
line-for-line Lua twins, each compile in a fresh process, medians of several
runs.

    PYTHONPATH=build/python /usr/bin/python3 bench/compile_side_by_side.py [--runs N] [--quick]
        [--only PROGRAM LINES]

For each program it prints the time of the first compile in a fresh process
and of a second compile in the same process, the page faults of the first
compile, the time of `luac5.4 -p` on the twin (its whole process), the
ratios, and the peak memory of each process alone (the Ordo figure from its
own /proc status, also as growth over the process before compiling; luac's
under GNU time). The
compile-time-heavy program runs at 12,500 to 200,000 lines to show that time
grows linearly; the run-time-heavy one at 40,000 lines, the function-heavy one
at 8,000 functions (function_table_growth.py shows how functions scale). When valgrind is
installed it also gives the peak live heap of the compile next to the peak
RSS (massif, once per row: the peak heap of a process that compiles once
less that of one that does everything but compile; --no-heap leaves it
out) and the peak memory the compile maps (the same under massif's
--pages-as-heap: the heap's pages and the large pages the compiler maps for
itself, which the live heap does not see and which count whole once
touched), and counts the instructions per source line of both compilers at
20,000 lines under callgrind for each program (the Ordo count covers
compile_ordo only).
"""
import argparse
import json
import os
import pathlib
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import ordo_programs  # noqa: E402

DEVICE = "LUNDEB4"
LUAC = "luac5.4"
GNU_TIME = "/usr/bin/time"


def memory_status():
    """This process's own peak and current resident memory in KiB, from its
    /proc status. Unlike getrusage or wait4, whose peak a process inherits
    from whoever spawned it, these figures belong to this process alone."""
    status = pathlib.Path("/proc/self/status").read_text()
    return {key: int(re.search(rf"^{key}:\s+(\d+) kB$", status, re.MULTILINE).group(1))
            for key in ("VmHWM", "VmRSS")}


def child(path, devtype, compiles):
    """Runs inside the fresh process: compiles the file `compiles` times and
    prints the times, the page faults of each compile and the memory as
    JSON."""
    import _ordo_compiler

    code = pathlib.Path(path).read_text()
    before = memory_status()
    times = []
    faults = []
    for _ in range(compiles):
        faults_before = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
        start = time.perf_counter()
        _ordo_compiler.compile_ordo(code, devtype)
        times.append(time.perf_counter() - start)
        faults.append(resource.getrusage(resource.RUSAGE_SELF).ru_minflt - faults_before)
    after = memory_status()
    print(json.dumps({"times": times, "faults": faults, "rss_before_kib": before["VmRSS"],
                      "rss_peak_kib": after["VmHWM"]}))


def run_ordo(path, compiles=2):
    start = time.perf_counter()
    out = subprocess.run([sys.executable, __file__, "--child", str(path), DEVICE, str(compiles)],
                         check=True, capture_output=True, text=True).stdout
    whole = time.perf_counter() - start
    result = json.loads(out)
    result["whole"] = whole
    return result


def run_luac(path):
    start = time.perf_counter()
    subprocess.run([LUAC, "-p", str(path)], check=True)
    return {"whole": time.perf_counter() - start}


def luac_peak_kib(path):
    """luac's own peak memory. The peak that wait4 reports for a child this
    process spawned includes this process's own, so luac runs under GNU
    time, whose child starts from time's small process instead; None where
    GNU time is missing."""
    if not os.path.exists(GNU_TIME):
        return None
    done = subprocess.run([GNU_TIME, "-f", "%M", LUAC, "-p", str(path)], check=True, capture_output=True,
                          text=True)
    return int(done.stderr.strip().splitlines()[-1])


def median(runs, key):
    return statistics.median(run[key] for run in runs)


def massif_peak_bytes(command, folder, pages=False):
    """The largest live heap (requested bytes, without allocator overhead)
    massif sees in the command's process; with `pages`, the most memory the
    process has mapped at once (the heap's pages and every other mapping)."""
    out = folder / "massif.out"
    options = ["valgrind", "--tool=massif", "--depth=1", f"--massif-out-file={out}"]
    if pages:
        options.append("--pages-as-heap=yes")
    subprocess.run(options + command, capture_output=True, text=True, check=True)
    peak = max(int(found) for found in re.findall(r"^mem_heap_B=(\d+)$", out.read_text(), re.MULTILINE))
    out.unlink()
    return peak


def compile_heap_mib(path, folder, pages=False):
    """Peak live heap (or with `pages`, peak mapped memory) of one compile:
    the process's peak less that of the same process without the compile,
    which reads the file and loads the module all the same."""
    compiling = [sys.executable, __file__, "--child", str(path), DEVICE]
    return (massif_peak_bytes(compiling + ["1"], folder, pages)
            - massif_peak_bytes(compiling + ["0"], folder, pages)) / 2**20


def compare(name, lines, runs, folder, heap):
    ordo_text, lua_text = ordo_programs.PROGRAMS[name](lines)
    ordo_path = folder / f"{name}-{lines}.ordo"
    lua_path = folder / f"{name}-{lines}.lua"
    ordo_path.write_text(ordo_text)
    lua_path.write_text(lua_text)

    ordo_runs = [run_ordo(ordo_path) for _ in range(runs)]
    first = statistics.median(run["times"][0] for run in ordo_runs)
    second = statistics.median(run["times"][1] for run in ordo_runs)
    ordo_peak = median(ordo_runs, "rss_peak_kib") / 1024
    ordo_growth = statistics.median(run["rss_peak_kib"] - run["rss_before_kib"] for run in ordo_runs) / 1024
    ordo_whole = median(ordo_runs, "whole")
    faults = statistics.median(run["faults"][0] for run in ordo_runs)

    lua_runs = [run_luac(lua_path) for _ in range(runs)] if shutil.which(LUAC) else []
    row = (f"{name:<13}{lines:>8}  {first * 1e3:8.1f}  {second * 1e3:8.1f}  {ordo_whole * 1e3:8.1f}"
           f"  {first / lines * 1e6:6.2f}  {faults:7.0f}  {ordo_peak:7.1f} {ordo_growth:7.1f}")
    if heap:
        row += f" {compile_heap_mib(ordo_path, folder):6.1f} {compile_heap_mib(ordo_path, folder, pages=True):6.1f}"
    if lua_runs:
        luac = median(lua_runs, "whole")
        lua_peak = luac_peak_kib(lua_path)
        lua_peak = "-" if lua_peak is None else f"{lua_peak / 1024:.1f}"
        row += f"  {luac * 1e3:8.1f}  {lua_peak:>6}  {first / luac:5.2f}x {second / luac:5.2f}x"
    print(row, flush=True)


def print_header(heap):
    """The column heads of the rows that compare prints."""
    print(f"{'program':<13}{'lines':>8}  {'1st':>8}  {'2nd':>8}  {'process':>8}  {'us/ln':>6}"
          f"  {'faults':>7}  {'peak':>7} {'growth':>7}" + (f" {'heap':>6} {'mapped':>6}" if heap else "")
          + f"  {'luac':>8}  {'peak':>6}  {'1st/luac':>6} {'2nd/luac':>6}")


def callgrind_instructions(command):
    """The instructions callgrind counts for the whole command."""
    options = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
    done = subprocess.run(options + command, capture_output=True, text=True, check=True)
    found = re.findall(r"Collected : (\d+)", done.stderr)
    if not found:
        raise RuntimeError("callgrind printed no count:\n" + done.stderr[-2000:])
    return int(found[-1])


def instructions_per_line(name, lines, folder):
    ordo_text, lua_text = ordo_programs.PROGRAMS[name](lines)
    ordo_path = folder / f"callgrind-{name}-{lines}.ordo"
    lua_path = folder / f"callgrind-{name}-{lines}.lua"
    ordo_path.write_text(ordo_text)
    lua_path.write_text(lua_text)
    # The module is stripped, so the compile's share is the difference to a
    # process that does everything but compile.
    compiling = [sys.executable, __file__, "--child", str(ordo_path), DEVICE]
    ordo = callgrind_instructions(compiling + ["1"]) - callgrind_instructions(compiling + ["0"])
    text = f"{name}: instructions per line at {lines} lines (callgrind): compile_ordo {ordo / lines:,.0f}"
    if shutil.which(LUAC):
        lua = callgrind_instructions([LUAC, "-p", str(lua_path)])
        text += f", {LUAC} -p {lua / lines:,.0f} (ratio {ordo / lua:.2f})"
    print(text, flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="fresh processes per measurement (median)")
    parser.add_argument("--quick", action="store_true", help="only the 100,000-line program, no callgrind")
    parser.add_argument("--no-heap", action="store_true", help="no peak live heap under massif")
    parser.add_argument("--only", nargs=2, metavar=("PROGRAM", "LINES"),
                        help="one program (compile-time, run-time or function-heavy) at one size, no callgrind")
    parser.add_argument("--instructions", action="store_true", help="only the callgrind counts per line")
    parser.add_argument("--child", nargs=3, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args.child[0], args.child[1], int(args.child[2]))
        return

    if args.instructions:
        with tempfile.TemporaryDirectory() as folder:
            for name in ordo_programs.PROGRAMS:
                instructions_per_line(name, 20_000, pathlib.Path(folder))
        return
    if not shutil.which(LUAC):
        print(f"{LUAC} not found (Debian package lua5.4): Ordo times only")
    sizes = [("compile-time", 100_000)]
    if args.only:
        sizes = [(args.only[0], int(args.only[1]))]
    elif not args.quick:
        sizes = [("compile-time", n) for n in (12_500, 25_000, 50_000, 100_000, 200_000)]
        sizes.append(("run-time", 40_000))
        sizes.append(("function-heavy", ordo_programs.function_heavy_lines(8_000)))
    heap = not args.no_heap and shutil.which("valgrind") is not None
    print(f"device {DEVICE}, {args.runs} fresh processes per row, medians; times in ms, memory in MiB"
          + ("; heap: peak live heap of the compile, mapped: peak memory it maps (massif)" if heap else ""))
    print_header(heap)
    with tempfile.TemporaryDirectory() as folder:
        for name, lines in sizes:
            compare(name, lines, args.runs, pathlib.Path(folder), heap)
        if not args.quick and not args.only and shutil.which("valgrind"):
            for name in ordo_programs.PROGRAMS:
                instructions_per_line(name, 20_000, pathlib.Path(folder))


if __name__ == "__main__":
    main()
