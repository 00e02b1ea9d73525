"""A compile started on a thread that is compiling already: a Python signal
handler, which the running compile's poll for pending signals runs on its
own thread, compiles too. Each compile gives the result it gives alone, and
one that stops leaves the outer one as it was. The child interpreter keeps
the timer's signals away from the test run."""
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent(r'''
    import signal
    import time
    import _ordo_compiler

    def unrolled(passes):
        return ("wave r = randomUniform(4000);\n"
                f"for (cvar i = 0; i < {passes}; i++) {{\n"
                "  var v = i % 7;\n  setUserReg(i % 16, v);\n"
                "  if (v) { setUserReg((i + 1) % 16, v + 1); } else { setUserReg((i + 2) % 16, v + 2); }\n"
                "}\nplayWave(r);\n")

    # One that fits the device and one whose failure is the last step.
    outer_codes = [unrolled(1200), unrolled(5000)]
    inner_code = "var x = 1;\nsetUserReg(2, x);\nwave n = randomUniform(32);\nplayWave(n);\n"

    def compile_ordo(code):
        try:
            image, extra = _ordo_compiler.compile_ordo(code, "LUNDEB4")
            return image, extra["messages"]
        except RuntimeError as e:
            return str(e)

    inner_alone = compile_ordo(inner_code)

    compiling = False
    inside, differing = 0, 0

    def handler(signum, frame):
        global inside, differing
        if compiling:
            inside += 1
            differing += compile_ordo(inner_code) != inner_alone

    signal.signal(signal.SIGALRM, handler)
    outer_wrong = 0
    for outer_code in outer_codes:
        started = time.monotonic()
        outer_alone = compile_ordo(outer_code)
        # The timer fires many times within each compile, whatever its length.
        interval = max((time.monotonic() - started) / 50, 0.001)
        for _ in range(3):
            signal.setitimer(signal.ITIMER_REAL, interval, interval)
            compiling = True
            result = compile_ordo(outer_code)
            compiling = False
            signal.setitimer(signal.ITIMER_REAL, 0)
            outer_wrong += result != outer_alone
    print(inside, differing, outer_wrong)
''')


def test_a_compile_in_a_signal_handler_leaves_the_interrupted_compile_unchanged():
    done = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, timeout=600)
    assert done.returncode == 0 and not done.stderr, done.stderr[-2000:]
    inside, differing, outer_wrong = (int(n) for n in done.stdout.split())
    assert inside > 0, "no handler ran inside a compile"
    assert (differing, outer_wrong) == (0, 0)


# A Python signal handler, run by the outer compile's poll, starts a compile
# that its own Python code stops (here SIGUSR1, as Ctrl-C would with
# KeyboardInterrupt) and goes on. The outer compile must go on as if nothing
# had run: the same result, and what it built freed when it ends rather than
# left waiting for the thread's next compile. What the heap holds after the
# outer compile shows which: its wave tables and driver take some 20 MB.
STOPPED_INSIDE_CHILD = textwrap.dedent(r'''
    import ctypes, os, signal, sys, threading, time
    import _ordo_compiler

    if "libasan" in open("/proc/self/maps").read():
        print("sanitized")
        sys.exit(0)

    libc = ctypes.CDLL("libc.so.6")
    class Mallinfo2(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in ("arena", "ordblks", "smblks", "hblks", "hblkhd",
                                                          "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]
    libc.mallinfo2.restype = Mallinfo2

    def held():
        info = libc.mallinfo2()
        return info.uordblks + info.hblkhd

    outer_code = ("".join("wave w%d = ones(%d);\n" % (i, 32 + 16 * (i % 50)) for i in range(20000))
                  + "".join("playWave(w%d);\n" % i for i in range(0, 20000, 2))
                  + "wave r = randomUniform(1000);\nplayWave(r);\n")
    # Far longer than the signal below waits, and it keeps nothing.
    inner_code = ("cvar i; cvar j; cvar k = 0;\n"
                  "for (i = 0; i < 100000; i++) { for (j = 0; j < 100000; j++) "
                  "{ k = k + j % 7; k = k - j % 7; k = k * 1; } }\n")
    clock = time.pthread_getcpuclockid(threading.main_thread().ident)

    def cpu():
        return time.clock_gettime(clock)

    class Stop(Exception):
        pass

    def stop(signum, frame):
        raise Stop()

    def stop_after(seconds):
        started = cpu()
        while cpu() - started < seconds:
            time.sleep(0.0005)
        os.kill(os.getpid(), signal.SIGUSR1)

    inner = []

    def compile_inside(signum, frame):
        helper = threading.Thread(target=stop_after, args=(0.05,))
        helper.start()
        try:
            _ordo_compiler.compile_ordo(inner_code, "MELKA")
            inner.append("compiled")
        except Stop:
            inner.append("stopped")
        helper.join()

    signal.signal(signal.SIGUSR1, stop)
    signal.signal(signal.SIGPROF, compile_inside)

    def compile_outer():
        image, extra = _ordo_compiler.compile_ordo(outer_code, "LUNDEB4")
        return image, extra["messages"]

    # The least of two runs: a first run on a loaded machine may spend far
    # more CPU time (its fresh pages) than the runs below, which reuse memory,
    # and a timer set from it would fire after they end.
    took = None
    for _ in range(2):
        started = cpu()
        alone = compile_outer()
        spent = cpu() - started
        took = spent if took is None else min(took, spent)
    for case in ("alone", "with a compile stopped inside"):
        # Frees what compiles before left, so that each case starts alike.
        _ordo_compiler.compile_ordo("wave w = ones(64);\nplayWave(w);", "LUNDEB4")
        before = held()
        if case != "alone":
            # After a share of the process's CPU time, which the outer compile spends.
            signal.setitimer(signal.ITIMER_PROF, 0.3 * took)
        result = compile_outer()
        signal.setitimer(signal.ITIMER_PROF, 0)
        print(case, "|", result == alone, "|", held() - before)
    print(" ".join(inner))
''')


def test_a_compile_stopped_inside_another_leaves_the_outer_one_as_it_was():
    done = subprocess.run([sys.executable, "-c", STOPPED_INSIDE_CHILD], capture_output=True, text=True, timeout=600)
    assert done.returncode == 0 and not done.stderr, done.stderr[-2000:]
    if done.stdout == "sanitized\n":
        pytest.skip("the address sanitizer's heap does not report what it holds")
    alone, nested, inner = done.stdout.splitlines()
    assert inner == "stopped", done.stdout
    _, alone_same, alone_held = alone.split(" | ")
    _, nested_same, nested_held = nested.split(" | ")
    assert alone_same == nested_same == "True"
    assert int(nested_held) < int(alone_held) + (4 << 20), done.stdout
