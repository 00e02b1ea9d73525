#!/usr/bin/env python3
"""Times compile_ordo on a generated program of 10,000 plays of 100 distinct
waves (wave generation, planning, play code and the image) and reports the
peak memory of the process.

    PYTHONPATH=build/python /usr/bin/python3 bench/play_bench.py [plays] [waves] [devtype]
"""
import resource
import sys
import time

import _ordo_compiler


def generate(plays, waves):
    out = [f"wave w{k} = sine(256, 1.0, 0, {k % 16 + 1});" for k in range(waves)]
    # Neighbouring plays use other waves, so every play needs its own load.
    out.extend(f"playWave(w{(n * 7) % waves});" for n in range(plays))
    return "\n".join(out) + "\n"


def main():
    plays = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000
    waves = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    devtype = sys.argv[3] if len(sys.argv) > 3 else "LUNDEB4"
    program = generate(plays, waves)
    start = time.perf_counter()
    elf, extra = _ordo_compiler.compile_ordo(program, devtype)
    seconds = time.perf_counter() - start
    peak_mib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(f"{plays} plays of {waves} waves on {devtype}: {seconds:.2f} s, {plays / seconds:,.0f} plays/s, "
          f"image {len(elf)} bytes, peak memory {peak_mib:.1f} MiB")
    if extra["messages"]:
        print(extra["messages"][:2000])


if __name__ == "__main__":
    main()
