"""A compile started on a thread that is compiling already: a Python signal
handler, which the running compile's poll for pending signals runs on its
own thread, compiles too. Each compile gives the result it gives alone.
The child interpreter keeps the timer's signals away from the test run."""
import subprocess
import sys
import textwrap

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
