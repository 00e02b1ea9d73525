"""Programs as long as a compile allows: a million plays in every place a
play can stand. The play graph links each play to the next, so freeing or
walking it must not recurse once per play; that took the interpreter down
with a stack overflow. Each program runs in a child interpreter, on the main
thread and on a thread with a 1 MiB stack, so that a crash shows as the
child's exit status."""
import subprocess
import sys
import textwrap

WAVE = "wave w = ramp(32, 0, 1);\n"


def plays(outer, inner=1000):
    """outer * inner plays from two unrolled loops, in a block of their own."""
    return (f"{{ cvar i; cvar j; for (i = 0; i < {outer}; i++) {{ for (j = 0; j < {inner}; j++) {{ playWave(w); }} }} }}")


def shapes(outer):
    body = plays(outer)
    return {
        "top level": WAVE + body,
        "main": WAVE + f"void main() {body}",
        "called function": WAVE + f"void f() {body}\nf();",
        "uncalled function": WAVE + f"void f() {body}\nvar x = 1;",
        "if body": WAVE + f"var v = getUserReg(0);\nif (v) {body}",
        "else body": WAVE + f"var v = getUserReg(0);\nif (v) {{ }} else {body}",
        "while loop": WAVE + f"var v = getUserReg(0);\nwhile (v) {{ {body} v = v - 1; }}",
        "for loop": WAVE + f"var k;\nfor (k = 0; k < getUserReg(0); k++) {body}",
        "do-while loop": WAVE + f"var v = getUserReg(0);\ndo {{ {body} v = v - 1; }} while (v);",
    }


def failing(programs):
    """The same programs followed by an error."""
    return {f"{name}, then an error": code + "\nundefined_name = 1;\n" for name, code in programs.items()}


CHILD = textwrap.dedent(r'''
    import sys
    import threading
    import _ordo_compiler

    programs, stack = eval(sys.stdin.read())

    def run():
        for name, code in programs.items():
            try:
                elf, _ = _ordo_compiler.compile_ordo(code, "LUNDEB4")
                print(name, "| image", len(elf) > 0, flush=True)
            except RuntimeError as e:
                print(name, "|", str(e).splitlines()[0], flush=True)

    if stack:
        threading.stack_size(stack)
        worker = threading.Thread(target=run)
        worker.start()
        worker.join()
    else:
        run()
''')


def start(programs, stack):
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    child.stdin.write(repr((programs, stack)))
    child.stdin.close()
    return child


def outcomes(child, timeout):
    try:
        child.wait(timeout=timeout)
    finally:
        child.kill()
    out, err = child.stdout.read(), child.stderr.read()
    child.stdout.close()
    child.stderr.close()
    assert child.returncode == 0, f"exit status {child.returncode}: {err[-2000:]}\n{out}"
    return dict(line.split(" | ", 1) for line in out.splitlines())


TOO_LARGE = "Compilation failed: Compiler Error: program is too large to fit into memory - has "


# The compiles that run to the end plan and allocate a million plays and take
# half a minute each: the shapes whose graph the back end walks differently
# (a plain chain, a chain below the entry of main, a loop body) run to the
# end; every shape runs up to the error that ends its evaluation.
COMPLETE = ("top level", "main", "uncalled function", "do-while loop")


def test_a_million_plays_in_every_shape_end_in_the_message_of_the_compile():
    million = shapes(1000)
    failing_programs = failing(million)
    complete_programs = {name: million[name] for name in COMPLETE}
    # Side by side: each child takes a core of its own.
    children = [start(failing_programs, 0), start(complete_programs, 0)]
    failed = outcomes(children[0], timeout=900)
    assert failed == {name: "Compilation failed: Compiler Error (line: %d): tried to access unknown variable "
                      "'undefined_name'" % code.count("\n") for name, code in failing_programs.items()}
    completed = outcomes(children[1], timeout=900)
    assert completed.pop("uncalled function") == "image True"
    assert sorted(completed) == ["do-while loop", "main", "top level"]
    for name, said in completed.items():
        assert said.startswith(TOO_LARGE), (name, said)


def test_programs_that_fit_the_device_give_their_image_on_a_thread_with_a_small_stack():
    # Thirty thousand plays overflowed a 1 MiB stack when their graph was freed.
    programs = shapes(30)
    assert outcomes(start(programs, 1 << 20), timeout=600) == {name: "image True" for name in programs}
