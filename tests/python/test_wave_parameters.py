"""Elements of a wave parameter through compile_ordo: a function's definition
holds no wave to read or store, so nothing happens until a call binds one."""
import re

import pytest

from elf_sections import Image


def wave_samples(elf):
    image = Image(elf)
    return sorted(s.data() for s in image.sections if s.name.startswith(".wf_"))


@pytest.mark.parametrize("body", [
    "cvar v = s[0];\n  wait(v);",
    "s[0] = 0.5;",
    # Past the end of every wave given so far: only a call can tell.
    "s[40] = s[41];",
])
def test_a_definition_alone_reads_and_stores_nothing(compile_ordo, body):
    program = f"wave w = ones(32);\nvoid f(wave s) {{\n  {body}\n}}\n"
    elf, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""
    assert wave_samples(elf) == []


def test_a_call_reads_the_bound_wave(compile_ordo):
    # The sample times 1000 stays in the listing as the constant of an addi.
    read = "var v = {wave}[3] * 1000;\n  while (v > 0) {{ v -= 1; }}"
    called = f"wave w = ramp(5, 0, 1);\nvoid f(wave s) {{\n  {read.format(wave='s')}\n}}\nf(w);\n"
    elf, extra = compile_ordo(called, "MELKA")
    assert extra["messages"] == ""
    assert re.search(r"addi R\d+, R0, 750\n", Image(elf).data(".asm").decode())
    inline = f"wave w = ramp(5, 0, 1);\n{read.format(wave='w')}\n"
    assert Image(elf).data(".text") == Image(compile_ordo(inline, "MELKA")[0]).data(".text")


def test_a_call_stores_into_the_bound_wave(compile_ordo):
    called = "wave w = ones(32);\nvoid f(wave s) {\n  s[0] = 0.5;\n}\nf(w);\nplayWave(w);\n"
    inline = "wave w = ones(32);\nw[0] = 0.5;\nplayWave(w);\n"
    elf, extra = compile_ordo(called, "MELKA")
    assert extra["messages"] == ""
    assert wave_samples(elf) == wave_samples(compile_ordo(inline, "MELKA")[0])
    assert wave_samples(elf)[0][:4] == b"\x00\x40\xfc\x7f"


def test_a_call_stores_into_a_copy_of_a_shared_wave(compile_ordo):
    # The second ones(32) is the first wave again, now used twice.
    program = ("wave w = ones(32);\nwave u = ones(32);\n"
               "void f(wave s) {\n  s[0] = 0.5;\n  playWave(s);\n}\nf(w);\nplayWave(w);\n")
    elf, _ = compile_ordo(program, "MELKA")
    assert wave_samples(elf) == [b"\x00\x40" + b"\xfc\x7f" * 31, b"\xfc\x7f" * 32]


@pytest.mark.parametrize("body, line, message", [
    ("s[40] = 0.5;", 3, "the array index is out of the array range"),
    ("cvar v = s[32];", 3, "the array index is out of the array range"),
    # Not a constant: wrong whatever the call binds, so the definition says so.
    ("var x = 1;\n  cvar v = s[x];", 4, "an array index always needs to be a const or cvar value"),
])
def test_element_errors_come_at_their_line(compile_ordo, body, line, message):
    program = f"wave w = ones(32);\nvoid f(wave s) {{\n  {body}\n}}\nf(w);\n"
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    assert str(error.value) == f"Compilation failed: Compiler Error (line: {line}): {message}\n"


def test_an_index_parameter_touches_no_sample_before_a_call(compile_ordo):
    # The definition alone must leave w as it was; the call stores at the index it gives.
    untouched = "wave w = ones(32);\nplayWave(w);\n"
    uncalled = "wave w = ones(32);\nvoid f(const i) {\n  w[i] = 0.5;\n}\nplayWave(w);\n"
    called = "wave w = ones(32);\nvoid f(const i) {\n  w[i] = 0.5;\n}\nf(2);\nplayWave(w);\n"
    inline = "wave w = ones(32);\nw[2] = 0.5;\nplayWave(w);\n"
    assert wave_samples(compile_ordo(uncalled, "MELKA")[0]) == wave_samples(compile_ordo(untouched, "MELKA")[0])
    assert wave_samples(compile_ordo(called, "MELKA")[0]) == wave_samples(compile_ordo(inline, "MELKA")[0])
    with pytest.raises(RuntimeError) as error:
        compile_ordo(called.replace("f(2)", "f(40)"), "MELKA")
    assert str(error.value) == ("Compilation failed: Compiler Error (line: 3): "
                                "the array index is out of the array range\n")


def test_an_index_parameter_reads_at_the_call(compile_ordo):
    read = "var v = w[{index}] * 1000;\n  while (v > 0) {{ v -= 1; }}"
    called = f"wave w = ramp(5, 0, 1);\nvoid f(const i) {{\n  {read.format(index='i')}\n}}\nf(3);\n"
    inline = f"wave w = ramp(5, 0, 1);\n{read.format(index='3')}\n"
    elf, extra = compile_ordo(called, "MELKA")
    assert extra["messages"] == ""
    assert Image(elf).data(".text") == Image(compile_ordo(inline, "MELKA")[0]).data(".text")
