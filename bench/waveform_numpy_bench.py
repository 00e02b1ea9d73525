#!/usr/bin/env python3
"""Waveform functions on 1,000,000 samples: through compile_ordo in a small
program, beside numpy computing the same samples in its vectorised form.
Reports samples per second; bench_WaveformGeneratorBench times the
generator alone.

    PYTHONPATH=build/python /usr/bin/python3 bench/waveform_numpy_bench.py [samples]
"""
import sys
import time

import numpy as np

import _ordo_compiler

TWO_PI = 6.283185307179586


def sine(n):
    i = np.arange(n, dtype=np.float64)
    return np.sin((i * ((1000.0 + 1000.0) * np.pi)) / n + 0.25)


def gauss(n):
    i = np.arange(n, dtype=np.float64)
    p, s = n / 2.0, n / 8.0
    return np.exp(-((i - p) ** 2) / (s ** 2 + s ** 2))


def drag(n):
    i = np.arange(n, dtype=np.float64)
    p, s = n / 2.0, n / 8.0
    d = p - i
    return np.exp(-(d ** 2) / (s ** 2 + s ** 2)) * ((d / s ** 2) * (1.0 / (np.exp(-0.5) / s)))


def random_gauss(n):
    # numpy has no 64-bit Mersenne Twister: same distribution, other numbers.
    return np.random.default_rng(5489).normal(0.0, 0.25, n)


CASES = [
    ("sine", "sine({n}, 0.25, 1000.0)", sine),
    ("gauss", "gauss({n}, {half}, {eighth})", gauss),
    ("drag", "drag({n}, {half}, {eighth})", drag),
    ("randomGauss", "randomGauss({n}, 0.0, 0.25)", random_gauss),
]


def best_of(repeats, action):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    empty = best_of(5, lambda: _ordo_compiler.compile_ordo("var x = 0;\n", "LUNDEB4"))
    print(f"{'function':<12} {'compile_ordo':>16} {'numpy':>16}   (samples/s; the compile of an empty "
          f"program, {empty * 1e3:.2f} ms, is taken off)")
    for name, call, numpy_form in CASES:
        program = f"wave w = {call.format(n=n, half=n / 2.0, eighth=n / 8.0)};\n"
        compiled = best_of(5, lambda: _ordo_compiler.compile_ordo(program, "LUNDEB4")) - empty
        vectorised = best_of(5, lambda: numpy_form(n))
        print(f"{name:<12} {n / compiled:16.3e} {n / vectorised:16.3e}")


if __name__ == "__main__":
    main()
