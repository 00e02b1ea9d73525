"""Programs within the nesting limit on threads whose stack cannot hold that
nesting: the compile ends with an error that names the nesting, never with a
crash. Each case runs in a child interpreter, so a crash shows as its status."""
import subprocess
import sys
import textwrap

import pytest

CHILD = textwrap.dedent(r'''
    import sys
    import threading
    import _ordo_compiler

    stack_kib, code = int(sys.argv[1]), sys.argv[2]
    outcome = []

    def compile_once():
        try:
            _ordo_compiler.compile_ordo(code, "LUNDEB4")
            outcome.append("compiled")
        except RuntimeError as e:
            outcome.append(str(e))

    threading.stack_size(stack_kib * 1024)
    thread = threading.Thread(target=compile_once)
    thread.start()
    thread.join()
    print(outcome[0])
''')


def nested_ifs(depth):
    return "var x = 1;\n" + "if (x) {\n" * depth + "x += 1;\n" + "}\n" * depth


def sum_chain(terms):
    return "var a = 1;\nvar b = " + "+".join(["a"] * terms) + ";\nsetUserReg(0, b);\n"


def negations(depth):
    return "var a = 1;\nvar b = " + "-(" * depth + "a" + ")" * depth + ";\nsetUserReg(0, b);\n"


def nested_loops(depth):
    return "var x = 0;\n" + "while (x < 1) {\n" * depth + "x += 1;\n" + "}\n" * depth


def else_if_chain(length):
    return ("var x = 1;\n" + "".join(f"if (x == {i}) {{ setUserReg(0, {i}); }} else " for i in range(length)) +
            "{ setUserReg(1, 1); }\n")


def nested_calls(depth):
    return "var f(var n) { return n + 1; }\nvar y = " + "f(" * depth + "1" + ")" * depth + ";\nsetUserReg(0, y);\n"


def nested_cases(depth):
    return "var x = 1;\n" + "switch (x) { case 1:\n" * depth + "x += 1;\n" + "}\n" * depth


RECURSION = "var f(var n) { return f(n + 1); }\nvar y = f(0);\nsetUserReg(0, y);\n"

# Within the nesting limit of 500 levels, and deeper than a small stack holds.
DEEP = {
    "300 nested if": nested_ifs(300),
    "490 nested if": nested_ifs(490),
    "490-term sum": sum_chain(490),
    "490 nested negations": negations(490),
    "490 nested loops": nested_loops(490),
    "490 else-if chain": else_if_chain(490),
    "490 nested calls": nested_calls(490),
    "490-term wave sum": "wave w = " + "+".join(["ones(32)"] * 490) + ";\nplayWave(w);\n",
    "200 nested switches": nested_cases(200),
}
SHALLOW = "var x = 1;\nsetUserReg(2, x);\n"


def run_children(cases):
    """Runs every (stack KiB, program) case in its own child, side by side."""
    children = [subprocess.Popen([sys.executable, "-c", CHILD, str(stack), code],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                for stack, code in cases]
    results = []
    for child in children:
        try:
            out, err = child.communicate(timeout=600)
        finally:
            child.kill()
            child.wait()
        results.append((child.returncode, out.strip(), err))
    return results


@pytest.mark.parametrize("stack_kib", [64, 256, 512])
def test_deep_programs_on_small_stacks_fail_cleanly_with_a_nesting_error(stack_kib):
    names = list(DEEP) + ["runaway recursion"]
    codes = list(DEEP.values()) + [RECURSION]
    failures = []
    for name, (status, out, err) in zip(names, run_children([(stack_kib, code) for code in codes])):
        if status != 0 or err:
            failures.append(f"{name}: status {status}: {err[-400:]}")
        elif out != "compiled" and "nesting" not in out.lower() and "Recursion depth limit (500)" not in out:
            failures.append(f"{name}: {out}")
    assert not failures, "\n".join(failures)


def test_the_stack_check_refuses_only_what_the_stack_cannot_hold():
    # A short program compiles on the smallest stack a thread may have, and
    # the deep ones on the default stack, as they did before any check.
    cases = [(64, SHALLOW), (256, nested_ifs(20))] + [(0, code) for code in DEEP.values()]
    for (stack, code), (status, out, err) in zip(cases, run_children(cases)):
        assert (status, out, err) == (0, "compiled", ""), (stack, code[:40], out, err[-400:])


def test_a_too_deep_nesting_on_a_small_stack_leaves_the_thread_able_to_compile():
    child = textwrap.dedent(f'''
        import threading
        import _ordo_compiler
        results = []

        def compile_twice():
            for code in ({nested_ifs(490)!r}, {SHALLOW!r}):
                try:
                    _ordo_compiler.compile_ordo(code, "LUNDEB4")
                    results.append("compiled")
                except RuntimeError as e:
                    results.append("nesting" if "nesting" in str(e).lower() else str(e))

        threading.stack_size(256 * 1024)
        thread = threading.Thread(target=compile_twice)
        thread.start()
        thread.join()
        print(" ".join(results))
    ''')
    done = subprocess.run([sys.executable, "-c", child], capture_output=True, text=True, timeout=600)
    assert (done.returncode, done.stdout.strip(), done.stderr) == (0, "nesting compiled", "")
