"""Elements of a wave parameter through compile_ordo: a function's definition
holds no wave to read or store, so nothing happens until a call binds one; a
store reaches the names tied to the wave it went through, and no others."""
import re
import struct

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


def word(sample):
    """A MELKA sample word of a wave without markers."""
    return struct.pack("<h", round(sample * 8191) * 4)


def channels(elf):
    """The samples of each channel of the one two-channel wave played."""
    (data,) = wave_samples(elf)
    words = [data[i:i + 2] for i in range(0, len(data), 2)]
    return words[0::2], words[1::2]


# Each program ties names to one wave and stores through some of them, then
# plays (1, first wave, 2, second wave). {other} is a separate generator call
# that gives the same samples as ones(32): the generator shares the wave of
# ones(32) with an earlier equal call, never that of rect(32, 1). Both must
# play alike: a store reaches exactly the names tied to the wave it went
# through, and a wave that no store went through never changes.
STORES = {
    "through a parameter, then the caller's name": (
        "wave w = ones(32);\nwave u = {other};\nvoid f(wave s) {{\n  s[0] = 0.5;\n}}\n"
        "f(w);\nw[1] = 0.25;\nplayWave(1, w, 2, u);",
        {0: 0.5, 1: 0.25}, {}),
    "through a name tied by a declaration": (
        "wave a = ones(32);\nwave b = {other};\nwave u = a;\nu[0] = 0.5;\na[1] = 0.25;\n"
        "playWave(1, a, 2, b);",
        {0: 0.5, 1: 0.25}, {}),
    "through a name tied inside a call": (
        "wave w = ones(32);\nwave u = {other};\nwave g;\nvoid f(wave s) {{\n  g = s;\n}}\n"
        "f(w);\ng[2] = 0.5;\nplayWave(1, w, 2, u);",
        {2: 0.5}, {}),
    "through nested parameters": (
        "wave w = ones(32);\nwave u = {other};\nvoid inner(wave t) {{\n  t[3] = 0.25;\n}}\n"
        "void outer(wave s) {{\n  inner(s);\n  s[4] = 0.5;\n}}\nouter(w);\nplayWave(1, w, 2, u);",
        {3: 0.25, 4: 0.5}, {}),
    "through a returned wave": (
        "wave w = ones(32);\nwave u = {other};\nwave same(wave s) {{\n  return s;\n}}\n"
        "wave v = same(w);\nv[0] = 0.5;\nplayWave(1, w, 2, u);",
        {0: 0.5}, {}),
    "through each of two separate waves": (
        "wave w = ones(32);\nwave u = {other};\nu[0] = 0.5;\nw[1] = 0.25;\nu[2] = 0.25;\n"
        "playWave(1, w, 2, u);",
        {1: 0.25}, {0: 0.5, 2: 0.25}),
    "through the later wave only": (
        "wave w = ones(32);\nwave u = {other};\nu[5] = 0.5;\nplayWave(1, w, 2, u);",
        {}, {5: 0.5}),
    "inside a run-time loop": (
        "wave w = ones(32);\nwave u = {other};\nvar i = 0;\nwhile (i < 2) {{\n  w[0] = 0.5;\n  i += 1;\n}}\n"
        "playWave(1, w, 2, u);",
        {0: 0.5}, {}),
    "inside an unrolled loop": (
        "wave w = ones(32);\nwave u = {other};\nfor (cvar i = 0; i < 3; i++) {{\n  w[i] = 0.5;\n}}\n"
        "playWave(1, w, 2, u);",
        {0: 0.5, 1: 0.5, 2: 0.5}, {}),
}


@pytest.mark.parametrize("program, first, second", STORES.values(), ids=STORES.keys())
def test_a_store_reaches_only_the_names_tied_to_it(compile_ordo, program, first, second):
    unshared, extra = compile_ordo(program.format(other="rect(32, 1)"), "MELKA")
    assert extra["messages"] == ""
    expected = tuple([word(changed.get(i, 1.0)) for i in range(32)] for changed in (first, second))
    assert channels(unshared) == expected
    shared, extra = compile_ordo(program.format(other="ones(32)"), "MELKA")
    assert extra["messages"] == ""
    assert wave_samples(shared) == wave_samples(unshared)


def test_equal_results_of_wave_arithmetic_are_separate_waves(compile_ordo):
    # Both products are one generator call's wave until the store.
    program = ("wave w = ramp(32, 0, 1);\nwave a = 0.5 * w;\nwave b = 0.5 * w;\nb[0] = 1;\n"
               "playWave(1, a, 2, b);")
    elf, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""
    first, second = channels(elf)
    assert first[0] == word(0.0) and second[0] == word(1.0)
    assert first[1:] == second[1:]


def test_a_call_stores_into_the_callers_shared_wave(compile_ordo):
    # The second ones(32) is the first wave again until the store: the store
    # through s reaches w, which both plays play, and u, played nowhere,
    # leaves no wave behind.
    program = ("wave w = ones(32);\nwave u = {other};\n"
               "void f(wave s) {{\n  s[0] = 0.5;\n  playWave(s);\n}}\nf(w);\nplayWave(w);\n")
    for other in ("ones(32)", "rect(32, 1)"):
        elf, _ = compile_ordo(program.format(other=other), "MELKA")
        assert wave_samples(elf) == [b"\x00\x40" + b"\xfc\x7f" * 31]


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


@pytest.mark.parametrize("program", [
    "assignWaveIndex(w, 5);\nassignWaveIndex(u, 6);\nplayWave(w);\nplayWave(u);\n",
    'assignWaveIndex(w, 5, "named");\nplayWave(u);\n',
    "assignWaveIndex(w, 5);\nw[0] = 0.5;\nplayWave(u);\nplayWave(w);\n",
])
def test_an_index_given_to_a_wave_stays_with_its_names(compile_ordo, program):
    # The index and name go to w's wave alone, even while the generator
    # shares it with u's equal one.
    images = []
    for other in ("ones(32)", "rect(32, 1)"):
        elf, extra = compile_ordo(f"wave w = ones(32);\nwave u = {other};\n{program}", "MELKA")
        assert extra["messages"] == ""
        images.append(Image(elf))
    shared, unshared = images
    assert shared.data(".text") == unshared.data(".text")
    assert sorted(s.data() for s in shared.sections if s.name.startswith(".wf_")) == \
        sorted(s.data() for s in unshared.sections if s.name.startswith(".wf_"))
    assert (".wf_named" in shared.names) == ("named" in program)


def test_a_wave_renamed_by_its_index_is_lost_to_its_names_alike(compile_ordo):
    # Known under the new name only: w names no wave afterwards, shared or not.
    for other in ("ones(32)", "rect(32, 1)"):
        program = f'wave w = ones(32);\nwave u = {other};\nassignWaveIndex(w, 5, "named");\nplayWave(w);\n'
        with pytest.raises(RuntimeError, match=r"\(line: 4\): waveform '\w+' does not exist"):
            compile_ordo(program, "MELKA")
