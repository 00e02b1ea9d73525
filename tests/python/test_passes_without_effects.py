"""Passes whose effects must not be kept, through compile_ordo: a function's
body evaluated at its definition, the branch a compile-time if-else does not
take, the cases a compile-time switch does not select and the trial of a
repeat body report their messages and leave the program as it would be
without them; a call does what its own expansion does."""
import pytest

from elf_sections import Image
from program_words import LUNDEA, LUNDEB, MELKA, VESKA, compile_for

# Sections that hold the program's text, its listing or its lines: the
# compared programs differ there by their very text.
_TEXTUAL = {".c", ".asm", ".linenr"}


def outcome(compile_ordo, program, device):
    """Every section but the textual ones, and the messages; or the failure."""
    try:
        elf, extra = compile_for(compile_ordo, program, device)
    except RuntimeError as error:
        return "failed", str(error)
    image = Image(elf)
    return {s.name: s.data() for s in image.sections if s.name not in _TEXTUAL}, extra["messages"]


# What a pass may do to the program around it: (declarations before, the
# pass's statement, what the program does afterwards, device).
EFFECTS = [
    pytest.param("wave w = ones(32);", "w[3] = 0.5;", "playWave(w);", MELKA, id="element store"),
    pytest.param("wave w = ones(32);", "w = zeros(32);", "playWave(w);", MELKA, id="wave assigned"),
    pytest.param("wave w = ones(32);\nwave u = ones(32);", "u[0] = 0.5;", "playWave(1, w, 2, u);", MELKA,
                 id="store into a shared wave"),
    pytest.param("wave w = ones(32);\nwave u = ones(32);\nplayWave(w);", "w[0] = 0.5;", "w[1] = 0.25;\nplayWave(u);",
                 MELKA, id="store into a shared wave played before"),
    pytest.param("wave w = ones(32);\nwave u = ones(32);\nplayWave(w);", "playWave(w, 3);", "w[0] = 0.5;\nplayWave(u);",
                 MELKA, id="play of a shared wave stored into after"),
    pytest.param("wave w = ones(32);", "playWave(w * 0.5);", "w[1] = 0.25;\nplayWave(w * 0.5);", MELKA,
                 id="a wave made from a changed one"),
    pytest.param("cvar g = 3;", "g = 7;", "wait(g);", MELKA, id="cvar value"),
    pytest.param("cvar g;", "g = 1;", "wait(g);", MELKA, id="cvar initialised"),
    pytest.param("var x;", "x = 1;", "wait(x);", MELKA, id="var initialised"),
    pytest.param("const k;", "k = 2;", "k = 4;\nwait(k);", MELKA, id="const initialised"),
    pytest.param('string s = "abc";', 's = "xyz";', 'info(s);', MELKA, id="string"),
    pytest.param("", 'setInt("sigouts/0/on", 1);', "wait(1);", MELKA, id="setInt"),
    pytest.param("", 'setDouble("oscs/0/freq", 10e6);', "wait(1);", MELKA, id="setDouble"),
    pytest.param("", "setDIO(1);", "wait(1);", MELKA, id="setDIO"),
    pytest.param("", "setSinePhase(1, 90);", "wait(1);", VESKA, id="setSinePhase"),
    pytest.param("", "waitDIOTrigger();", "waitTandemTrigger();", VESKA, id="DIO claim"),
    pytest.param("", "waitDIOTrigger();", "wait(1);", VESKA, id="external triggering"),
    pytest.param("wave w = ones(32);", 'assignWaveIndex(w, 5, "x");', 'assignWaveIndex(w, 5, "x");', MELKA,
                 id="wave index and name"),
    pytest.param("", "playWave(randomUniform(64));", "playWave(randomUniform(64));", MELKA,
                 id="random wave"),
    pytest.param("", "randomSeed();", "playWave(randomGauss(64, 0, 0.2));", MELKA, id="randomSeed"),
    pytest.param("", "wait(DEVICE_SAMPLE_RATE / 1e9);", "wait(1);", VESKA, id="device sample rate"),
]

# Where a pass stands; "{}" is its statement, for which the program without
# it has one that does nothing.
PASSES = [
    pytest.param("void f() {{\n  {}\n}}", id="uncalled definition"),
    pytest.param("void f(const p, wave q) {{\n  {}\n}}", id="uncalled definition with parameters"),
    pytest.param("if (0) {{\n  {}\n}} else {{\n  wait(2);\n}}", id="if-else not taken"),
    pytest.param("if (1) {{\n  wait(2);\n}} else {{\n  {}\n}}", id="else not taken"),
    pytest.param("switch (1) {{\n  case 0:\n    {}\n  case 1:\n    wait(2);\n}}", id="case not selected"),
    pytest.param("switch (1) {{\n  default:\n    {}\n  case 1:\n    wait(2);\n}}", id="default not selected"),
    pytest.param("cvar c = 1 ? 2 : 3;\nif (1 || c) {{\n  wait(c);\n}}\nvoid h() {{\n  {}\n}}",
                 id="beside decided expressions"),
]


@pytest.mark.parametrize("place", PASSES)
@pytest.mark.parametrize("before, statement, after, device", EFFECTS)
def test_a_pass_leaves_the_program_as_it_is_without_it(compile_ordo, place, before, statement, after, device):
    # The same lines either way, so that messages compare whole.
    with_pass = f"{before}\n{place.format(statement)}\n{after}\n"
    without = f"{before}\n{place.format('cvar nothing = 0;')}\n{after}\n"
    assert outcome(compile_ordo, with_pass, device) == outcome(compile_ordo, without, device)


def test_two_compiles_with_a_seed_in_a_pass_agree(compile_ordo):
    program = "if (0) {\n  randomSeed();\n} else {\n  playWave(randomUniform(64));\n}\n"
    assert outcome(compile_ordo, program, MELKA) == outcome(compile_ordo, program, MELKA)


@pytest.mark.parametrize("before, parameter_use, after", [
    ("wave w = ones(32);", "w[3] = v;", "playWave(w);"),
    ("wave w = ones(32);", "w = s;", "playWave(w);"),
    ("cvar g = 3;", "g = v;", "wait(g);"),
    ("const k;", "k = v;", "k = 4;\nwait(k);"),
])
def test_a_definition_keeps_no_parameter_value(compile_ordo, before, parameter_use, after):
    with_definition = f"{before}\nvoid f(const v, wave s) {{\n  {parameter_use}\n}}\n{after}\n"
    without = f"{before}\n\n\n\n{after}\n"
    assert outcome(compile_ordo, with_definition, MELKA) == outcome(compile_ordo, without, MELKA)


@pytest.mark.parametrize("statement, device", [
    ("setSinePhase(i, 90);", VESKA),
    ("incrementSinePhase(i, 90);", VESKA),
    ("setOscFreq(i, 1e6);", LUNDEB),
    ("setOscFreq(i, 1e6);", LUNDEA),
    ("configFreqSweep(i, 1e6, 1e3);", LUNDEB),
    ("setSweepStep(i, 7);", LUNDEB),
    ('assignWaveIndex(w, 5, "x");', MELKA),
])
def test_a_call_gives_what_its_expansion_gives(compile_ordo, statement, device):
    called = f"wave w = ones(32);\nvoid g(const i) {{\n  {statement}\n}}\ng(1);\n"
    # On the body's line, which the names of waves made there carry.
    direct = f"wave w = ones(32);\n\n{statement.replace('(i', '(1')}\n\n\n"
    result = outcome(compile_ordo, called, device)
    assert result[0] != "failed"
    assert result == outcome(compile_ordo, direct, device)


@pytest.mark.parametrize("body, sample", [
    # The trial of the body, which decides between unrolling and a loop,
    # stores nothing: three passes, three additions.
    ("repeat (3) { w[0] = w[0] + 0.25; }\nplayWave(w);", 0.75),
    # A loop: its body is evaluated once, and so stores once.
    ("repeat (2) { w[0] = w[0] + 0.25; playWave(w); }", 0.25),
])
def test_a_repeat_trial_stores_nothing(compile_ordo, body, sample):
    with_repeat = f"wave w = zeros(64);\n{body}\n"
    direct = f"wave w = zeros(64);\nw[0] = {sample};\nplayWave(w);\n"
    samples = [s for s in Image(compile_ordo(with_repeat, "MELKA")[0]).sections if s.name.startswith(".wf_")]
    expected = [s for s in Image(compile_ordo(direct, "MELKA")[0]).sections if s.name.startswith(".wf_")]
    assert [s.data() for s in samples] == [s.data() for s in expected]


def test_a_pass_still_reports_its_messages(compile_ordo):
    program = "void f() {\n  wait(undefinedName);\n}\nif (0) {\n  wait(alsoUndefined);\n} else {\n  wait(1);\n}\n"
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    text = str(error.value)
    assert "(line: 2)" in text and "undefinedName" in text
    assert "(line: 5)" in text and "alsoUndefined" in text
