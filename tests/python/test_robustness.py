"""No argument and no program may take the interpreter down: every call ends
in a result or a Python exception. Run in a child interpreter so that a crash
shows as its exit status instead of killing the test run."""
import subprocess
import sys
import textwrap

CHILD = textwrap.dedent(r'''
    import random
    import _ordo_compiler

    compile_ordo = _ordo_compiler.compile_ordo

    def attempt(*args, **kwargs):
        try:
            compile_ordo(*args, **kwargs)
        except Exception:
            pass

    weird_values = [None, 0, -1, 2 ** 64, 1.5, float("nan"), "", "\x00", "\udcff", b"x",
                    [], ["ME", None], {"a": 1}, object(), "A" * 10000]
    for a in weird_values:
        attempt(a, "MELKA")
        attempt("", a)
        attempt("", "MELKA", a)
        attempt("", "MELKA", "", a)
        for key in ("samplerate", "sequencer", "wavepath", "waveforms", "filename", "other"):
            attempt("", "VESKA8", **{key: a})

    programs = [
        "", "\x00", "var x = 1", "(" * 5000 + ")" * 5000, "{" * 5000, "x" * 100000,
        "var x = " + "1 + " * 3000 + "1;", "const c = 1e308 * 1e308;", "var y = 1 / 0;",
        "var f(var a) { return f(a); } var z = f(1);", "while (true) {}",
        "for (cvar i = 0; i < 100000000; i++) {}", "repeat (-1) {}", "0x" + "f" * 40 + ";",
        "0b" + "1" * 100 + ";", "var a[1000000000];", "switch (1) { }", "case 1:",
        "\r\n\r\r\n", "\t/* unterminated", '"unterminated', "wave w = zeros(1e12);",
        "for (cvar a = 0; a < 100; a++) { for (cvar b = 0; b < 100; b++) { cvar i = 1; while (i) { } } }",
    ]
    rng = random.Random(1234)
    alphabet = "var const cvar wave string if else while for repeat switch case default "
    alphabet += "return break continue ( ) { } [ ] ; , = + - * / % << >> < > == != && || ! ~ ? : 0 1 x y 0x1f 1.5e3 \n"
    tokens = alphabet.split(" ")
    for _ in range(300):
        programs.append(" ".join(rng.choice(tokens) for _ in range(rng.randint(1, 60))))
    for program in programs:
        for devtype, kwargs in (("MELKA", {}), ("VESKA8", {"samplerate": 2.4e9}),
                                ("LUNDEC", {"sequencer": "sg"})):
            attempt(program, devtype, **kwargs)
    print("survived")
''')


def test_bad_arguments_and_programs_do_not_crash_the_interpreter():
    child = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, timeout=600)
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stdout.strip().endswith("survived")
