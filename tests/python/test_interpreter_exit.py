"""A script may end while daemon threads are still inside compile_ordo: the
interpreter then finalizes under them, and the process must end as it would
for any other extension (exit status 0, nothing on stderr). Each case runs in
a child interpreter, so a crash at exit shows as its status and its stderr."""
import os
import subprocess
import sys
import textwrap
from concurrent.futures import ThreadPoolExecutor

import pytest


def failed_children(runs, command, expected_status=lambda run: 0, parallel=None):
    """Runs a child for each of `runs`, side by side, and describes those
    that ended with another status than expected or wrote to stderr. The
    timeout only guards a hang."""
    def outcome(run):
        child = subprocess.run(command(run), capture_output=True, text=True, timeout=300)
        if child.returncode == expected_status(run) and not child.stderr:
            return None
        return f"{run}: status {child.returncode} (expected {expected_status(run)}): {child.stderr[-600:]}"

    with ThreadPoolExecutor(parallel or len(runs)) as pool:
        return [failure for failure in pool.map(outcome, runs) if failure]

# Programs that between them read the tables built once per process (the
# predefined names, the math functions, the built-ins, the wave generator,
# the messages of a failed compile, wave files) and take every way back into Python:
# the image's bytes, the result, the error translation, and Python code the
# call runs before the compile.
CHILD = textwrap.dedent(r'''
    import sys
    import threading
    import time
    import _ordo_compiler

    threads, delay_ms, seed = (int(a) for a in sys.argv[1:4])
    wave_folder = sys.argv[4]
    programs = [
        ("const a = AWG_CHAN1 + sqrt(16) + max(1, 2, 3) + log2(8);\n"
         "var v = a;\nwave w = gauss(256, 128, 32) + sine(256, 1.0, 0, 2);\n"
         "while (v < 10) { playWave(1, w); v += 1; }\n", "VESKA8", {"samplerate": 2.4e9}),
        ("wave w = zeros(64);\nrepeat (3) { playWave(w); waitWave(); setTrigger(1); }\n", "MELKA", {}),
        ("var x = 1;\nswitch (x) { case 1: wait(round(2.6)); default: setDIO(x); }\n",
         "LUNDEC", {"sequencer": "sg"}),
        ("var x = undefinedName + cos(0);\nplayWave(nothing);\n", "VESKA8", {"samplerate": 2.4e9}),
        ("var x = 1;\n", "NOSUCHDEVICE", {}),
        ('playWave("ramp");\n', "MELKA", {"wavepath": wave_folder, "waveforms": None}),
    ]

    def no_options():
        # Python code run by the call itself, which lets go of the lock.
        time.sleep(0)
        yield from ()

    def compile_forever(first):
        k = first
        while True:
            code, devtype, kwargs = programs[k % len(programs)]
            options = no_options() if k % 4 == 0 else ""
            k += 1
            try:
                _ordo_compiler.compile_ordo(code, devtype, options, **kwargs)
            except RuntimeError:
                pass

    for t in range(threads):
        threading.Thread(target=compile_forever, args=(seed + t,), daemon=True).start()
    time.sleep(delay_ms / 1000)
''')

DELAYS_MS = [0, 1, 3, 10, 30, 100]
REPEATS = 4


@pytest.mark.parametrize("threads", [1, 4])
def test_interpreter_ends_cleanly_while_daemon_threads_compile(threads, tmp_path, monkeypatch):
    monkeypatch.setenv("HOME", str(tmp_path))
    (tmp_path / "ramp.csv").write_text("".join(f"{k / 64}\n" for k in range(64)))
    # The children run side by side: each ends after its delay, and the whole
    # set takes about as long as the slowest start-up and exit.
    runs = [(delay, seed) for delay in DELAYS_MS for seed in range(REPEATS)]
    failures = failed_children(runs, lambda run: [sys.executable, "-c", CHILD, str(threads), *map(str, run),
                                                  str(tmp_path)])
    assert not failures, f"{len(failures)} of {len(runs)} runs (delay ms, seed):\n" + "\n".join(failures)


# The caller's own Python code, run by the call before the compile (str() of
# the options and keywords, iterating the options, the JSON encoder's
# reading of keyword values that are not plain, reading the index): each
# sleeps, so that the interpreter often ends while a thread is in it. The
# script asks for its exit status, and imports nothing after the start:
# should a call import a module, its first calls would do so in the daemon
# threads, just as the interpreter may end.
CALLERS_CODE_CHILD = textwrap.dedent(r'''
    import sys
    import threading
    import time
    import _ordo_compiler

    case, threads, delay_ms, status = sys.argv[1], *(int(a) for a in sys.argv[2:5])
    code = "var x = 1;\nsetUserReg(2, x);\n"

    def pause():
        time.sleep(0.002)

    class SleepingIteration:
        def __iter__(self):
            pause()
            yield from ()

    class SleepingItems(dict):
        def items(self):
            pause()
            return super().items()

    class SleepingIndex:
        def __index__(self):
            pause()
            return 0

    class SleepingStr(list):
        def __str__(self):
            pause()
            return "[]"

    class SleepingRepr(float):
        def __repr__(self):
            pause()
            return float.__repr__(self)

    calls = {
        "options iteration": lambda: _ordo_compiler.compile_ordo(code, "MELKA", SleepingIteration()),
        "keyword items": lambda: _ordo_compiler.compile_ordo(code, "MELKA", other=SleepingItems(a=1)),
        "index": lambda: _ordo_compiler.compile_ordo(code, "MELKA", "", SleepingIndex()),
        "options str": lambda: _ordo_compiler.compile_ordo(code, "MELKA", SleepingStr()),
        "keyword repr": lambda: _ordo_compiler.compile_ordo(code, "VESKA8", samplerate=SleepingRepr(2.4e9)),
    }
    call = calls[case]

    def compile_forever():
        while True:
            try:
                call()
            except Exception:
                pass

    for t in range(threads):
        threading.Thread(target=compile_forever, daemon=True).start()
    time.sleep(delay_ms / 1000)
    sys.exit(status)
''')

CALLERS_CODE_CASES = ["options iteration", "keyword items", "index", "options str", "keyword repr"]
CALLERS_CODE_DELAYS_MS = [0, 2, 5, 20, 50, 95]


def callers_code_child(case, threads, delay_ms, status):
    return [sys.executable, "-c", CALLERS_CODE_CHILD, case, str(threads), str(delay_ms), str(status)]


@pytest.mark.parametrize("threads", [1, 4, 16])
@pytest.mark.parametrize("case", CALLERS_CODE_CASES)
def test_interpreter_ends_cleanly_while_daemon_threads_run_the_callers_code(case, threads):
    runs = [(delay, status) for delay in CALLERS_CODE_DELAYS_MS for status in (0, 3)]
    failures = failed_children(runs, lambda run: callers_code_child(case, threads, *run), lambda run: run[1])
    assert not failures, f"{len(failures)} of {len(runs)} runs (delay ms, status):\n" + "\n".join(failures)


# A daemon thread inside an import as the interpreter ends may take the
# interpreter's import lock after the ending thread freed it (CPython 3.11,
# with or without this module), which corrupts the heap or dereferences
# null. A compile must therefore import nothing, even the first compile of a
# process, for any argument: the JSON text of keyword values that are not
# plain once imported json in the compiling thread.
NO_IMPORT_CHILD = textwrap.dedent(r'''
    import sys
    import _ordo_compiler

    class Items(dict):
        def items(self):
            return super().items()

    class Index:
        def __index__(self):
            return 0

    looped = []
    looped.append(looped)
    calls = [
        ("var x = 1;\n", "MELKA", "", 0, {"other": Items(a=1)}),
        ("var x = 1;\n", "VESKA8", iter(["ME"]), Index(), {"samplerate": type("Rate", (float,), {})(2.4e9)}),
        ("var x = 1;\n", "MELKA", "", 0, {"other": [1, (2.5, None), {"k": "\u00e9"}, {3: True}]}),
        ("var x = 1;\n", "MELKA", "", 0, {"samplerate": float("nan"), "other": [2 ** 70]}),
        ("var x = 1;\n", "MELKA", "", 0, {"other": object()}),
        ("var x = 1;\n", "MELKA", "", 0, {"other": {(1,): 2}}),
        ("var x = 1;\n", "MELKA", "", 0, {"other": looped}),
        ("var x = undefinedName;\n", "MELKA", "", 0, {"other": Items()}),
    ]
    before = set(sys.modules)
    for code, devtype, options, index, kwargs in calls:
        try:
            _ordo_compiler.compile_ordo(code, devtype, options, index, **kwargs)
        except (RuntimeError, TypeError, ValueError):
            pass
    print(" ".join(sorted(set(sys.modules) - before)))
''')


def test_a_compile_imports_no_module():
    child = subprocess.run([sys.executable, "-c", NO_IMPORT_CHILD], capture_output=True, text=True, timeout=300)
    assert (child.returncode, child.stderr) == (0, "")
    assert child.stdout.split() == []


# Four threads whose keyword values make the call write them through the
# JSON encoder, and whose items() sleeps, while the interpreter ends at any
# time from the first compiles on. A few hundred runs side by side; by hand,
# many thousands on a loaded machine.
KEYWORD_ITEMS_RUNS = 300


def test_interpreter_ends_cleanly_while_daemon_threads_write_keyword_items():
    delays_ms = [run % 96 for run in range(KEYWORD_ITEMS_RUNS)]
    failures = failed_children(delays_ms, lambda delay: callers_code_child("keyword items", 4, delay, 0),
                               parallel=os.cpu_count())
    assert not failures, f"{len(failures)} of {len(delays_ms)} runs (delay ms):\n" + "\n".join(failures)
