"""Programs that would run without end, and Ctrl-C during a long compile.
Each runs in a child interpreter; the harness bounds its time, so a compile
that does not stop shows as a timeout instead of hanging the test run."""
import signal
import subprocess
import sys
import textwrap
import time

NESTED_LOOPS = ("cvar i; cvar j;\n"
                "for (i = 0; i < 100000; i++) { for (j = 0; j < 100000; j++) { } }\n")


def start_child(code):
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(code)], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def finish_child(child, timeout):
    """The child's output; it is killed when it outlives the bound."""
    try:
        out, err = child.communicate(timeout=timeout)
    finally:
        child.kill()
        child.wait()
    assert child.returncode == 0, err[-2000:]
    return out.splitlines()


def test_nested_unrolled_loops_end_with_an_error_at_the_loop_that_exceeds_the_budget():
    # Each loop is within the per-loop limit, together they would take 10**10 passes.
    child = start_child(f'''
        import resource
        import _ordo_compiler
        try:
            _ordo_compiler.compile_ordo({NESTED_LOOPS!r}, "MELKA")
            print("compiled")
        except RuntimeError as e:
            print(e)
        sanitized = "libasan" in open("/proc/self/maps").read()
        print("peak MB", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024, sanitized)
    ''')
    lines = finish_child(child, timeout=600)
    assert lines[0] == ("Compilation failed: Compiler Error (line: 2): too many iterations to unroll this loop, "
                        "use a const variable for infinite loop or a var variable for this many iterations")
    # Passes of an empty body keep no memory; under the address sanitizer
    # freed memory waits in its quarantine (256 MB) and the peak says nothing.
    peak, sanitized = lines[-1].split()[-2:]
    if sanitized == "False":
        assert int(peak) < 500


# The same passes, each evaluating a few constant expressions: some ten times
# the compile's time, far more than the signal waits on any machine.
WORKING_NESTED_LOOPS = ("cvar i; cvar j; cvar k = 0;\n"
                        "for (i = 0; i < 100000; i++) { for (j = 0; j < 100000; j++) "
                        "{ k = k + j % 7; k = k - j % 7; k = k * 1; } }\n")


def test_ctrl_c_stops_a_long_compile_with_keyboard_interrupt_and_leaves_the_interpreter_usable():
    child = start_child(f'''
        import signal
        # Started from a background job, SIGINT would be ignored here.
        signal.signal(signal.SIGINT, signal.default_int_handler)
        import _ordo_compiler
        print("compiling", flush=True)
        try:
            _ordo_compiler.compile_ordo({WORKING_NESTED_LOOPS!r}, "MELKA")
            print("compiled before the interrupt")
        except RuntimeError:
            print("compiled before the interrupt")
        except KeyboardInterrupt:
            print("KeyboardInterrupt")
        elf, extra = _ordo_compiler.compile_ordo("var x = 1;", "MELKA")
        print("then compiled", len(elf) > 0)
    ''')
    assert child.stdout.readline() == "compiling\n"
    # Let the compile get going; SIGINT is what Ctrl-C sends.
    time.sleep(0.5)
    child.send_signal(signal.SIGINT)
    # Far less than the compile would take to its end.
    assert finish_child(child, timeout=10) == ["KeyboardInterrupt", "then compiled True"]


def test_wave_files_that_would_stall_or_flood_the_compile_are_refused_unread(tmp_path):
    child = start_child(f'''
        import os
        import _ordo_compiler
        folder = {str(tmp_path)!r}
        os.mkfifo(os.path.join(folder, "fifo.bin"))
        os.symlink("/dev/zero", os.path.join(folder, "zero.bin"))
        os.symlink(folder, os.path.join(folder, "loop"))
        with open(os.path.join(folder, "b.wave"), "wb") as good:
            good.write(b"\\xfc\\x7f" * 32)
        _, extra = _ordo_compiler.compile_ordo("var x = 1;", "LUNDEB4", wavepath=folder, waveforms=None)
        print("folder", repr(extra["messages"]))
        limit = extra["maxelfsize"]
        with open(os.path.join(folder, "big.bin"), "wb") as big:
            big.truncate(limit + 2)
        for name in ("fifo.bin", "zero.bin", "big.bin"):
            try:
                _ordo_compiler.compile_ordo("", "LUNDEB4", wavepath=folder, waveforms=name)
                print(name, "read")
            except RuntimeError as e:
                print(e)
        print(limit)
    ''')
    lines = finish_child(child, timeout=60)
    limit = int(lines[-1])
    assert lines[:-1] == [
        "folder ''",
        f"Compilation failed: waveform file '{tmp_path}/fifo.bin' cannot be read: not a regular file",
        f"Compilation failed: waveform file '{tmp_path}/zero.bin' cannot be read: not a regular file",
        f"Compilation failed: waveform file '{tmp_path}/big.bin' cannot be read: its {limit + 2} bytes are more "
        f"than the largest image the target accepts ({limit} bytes)",
    ]


def test_a_call_with_millions_of_arguments_is_handled_in_linear_time():
    # Matching the call against the function's signature took time growing
    # with the square of the arguments: hours for this call.
    child = start_child('''
        import _ordo_compiler
        program = "var f(cvar a) { return a; }\\nvar x = f(" + ", ".join(["1"] * 2000000) + ");\\n"
        try:
            _ordo_compiler.compile_ordo(program, "MELKA")
        except RuntimeError as e:
            print(str(e)[:63])
    ''')
    assert finish_child(child, timeout=120) == ["Compilation failed: Compiler Error (line: 2): function 'f(const"]
