"""A name declared in a case that a compile-time switch does not select stays
declared in the switch, holding no value: a later case or the default that
plays, stores, reads or hands on a wave declared there meets what the same
use meets after `wave w;` that is executed, and a var or cvar what it meets
after `var x;` or `cvar x;`. Each row's expectation is the outcome of that
twin program, so that the rows hold whatever the twin gives."""
import pytest

from elf_sections import Image
from program_words import MELKA, VESKA
from wave_files import make_wave_folder

# Defined in front of both programs: a wave held by another name, and a
# user function that a wave is handed to.
FRONT = "wave kept = ones(32);\nvoid playIt(wave x) {\n  playWave(x);\n}\n"

# The declaration with a value in the case not selected, and the twin's
# declaration without one.
WAVE_DECLARATIONS = {
    "generated": ("wave w = zeros(64);", "wave w;"),
    "file": ('wave w = "one";', "wave w;"),
    "raw file": ('wave w = "raw";', "wave w;"),
    "another name's": ("wave w = kept;", "wave w;"),
    "without value": ("wave w;", "wave w;"),
}
VARIABLE_DECLARATIONS = {
    "var": ("var x = 1;", "var x;"),
    "cvar": ("cvar x = 1;", "cvar x;"),
}

WAVE_USES = {
    "play": "playWave(w);",
    "aux play": "playAuxWave(w);",
    "indexed play": "playWaveIndexed(w, 0, 32);",
    "prefetch": "prefetch(w);",
    "triggered play": "playWaveDigTrigger(1, w);",
    "element store": "w[0] = 0.5;",
    "element read": "cvar y = w[0];\nwait(y * y + 1);",
    "waveform function": "playWave(scale(w, 0.5));",
    "joined": "playWave(join(w, ones(16)));",
    "user function": "playIt(w);",
    "wave index": "assignWaveIndex(w, 5);",
    "copy": "wave v = w;\nplayWave(v);",
    "length": "cvar n = length(w);",
    "assigned first": "w = ones(32);\nplayWave(w);",
}
# The built-ins that the devices of the others lack.
DEVICES = {"prefetch": VESKA, "triggered play": VESKA}

VARIABLE_USES = {
    "read": "setUserReg(0, x);",
    "wait": "wait(x);",
    "assigned first": "x = 2;\nsetUserReg(0, x);",
}

# Where the declaration "{d}" and the use "{u}" stand. The twin declares in
# the switch's scope as well, but after the label of the reading case ("{t}",
# on the label's line), where the declaration is executed; it leaves the
# declaring case empty, so that both programs have their uses on the same
# lines.
READS = {
    "later case": "switch (1) {{\n  case 0:\n    {d}\n  case 1:{t}\n    {u}\n}}",
    "default": "switch (3) {{\n  case 0:\n    {d}\n  case 1:\n    wait(1);\n  default:{t}\n    {u}\n}}",
    "later case not selected": "switch (2) {{\n  case 0:\n    {d}\n  case 1:{t}\n    {u}\n  default:\n"
                               "    wait(1);\n}}",
    "nested switch": "switch (1) {{\n  case 0:\n    wait(1);\n  case 1:\n    switch (1) {{\n      case 0:\n"
                     "        {d}\n      default:{t}\n        {u}\n    }}\n}}",
}

# Where the whole stands.
FORMS = {
    "inline": "{}",
    "called function": "void f() {{\n{}\n}}\nf();",
    "uncalled function": "void f() {{\n{}\n}}\nwait(1);",
    "loop": "for (cvar i = 0; i < 2; i++) {{\n{}\n}}",
    "repeat body": "repeat (2) {{\n{}\n}}",
}


@pytest.fixture(scope="module")
def wave_folder(tmp_path_factory):
    return make_wave_folder(tmp_path_factory)


def compile_with(compile_ordo, program, folder, device):
    devtype, keywords = device
    return compile_ordo(program, devtype, wavepath=str(folder), waveforms=None, **keywords)


def outcome(compile_ordo, program, folder, device):
    """The messages, and whether the compile failed. The images are not
    compared: the two programs name their generated waves by different
    lines."""
    try:
        _, extra = compile_with(compile_ordo, program, folder, device)
    except RuntimeError as error:
        return "failed", str(error)
    return "compiled", extra["messages"]


def programs(declaration, twin_declaration, use, read, form):
    use = use.replace("\n", "\n    ")
    body = READS[read].format(d=declaration, t="", u=use)
    twin_body = READS[read].format(d="", t=f" {twin_declaration}", u=use)
    return FRONT + FORMS[form].format(body), FRONT + FORMS[form].format(twin_body)


def check_as_twin(compile_ordo, wave_folder, declarations, use, read, form, device=MELKA):
    with_value, twin = programs(*declarations, use, read, form)
    got = outcome(compile_ordo, with_value, wave_folder, device)
    wanted = outcome(compile_ordo, twin, wave_folder, device)
    assert got == wanted
    # No message names a wave by a name the program never wrote.
    assert "'__" not in got[1]


@pytest.mark.parametrize("read", list(READS))
@pytest.mark.parametrize("use", list(WAVE_USES))
@pytest.mark.parametrize("declaration", list(WAVE_DECLARATIONS))
def test_a_wave_reads_as_declared_without_value(compile_ordo, wave_folder, declaration, use, read):
    check_as_twin(compile_ordo, wave_folder, WAVE_DECLARATIONS[declaration], WAVE_USES[use], read, "inline",
                  DEVICES.get(use, MELKA))


@pytest.mark.parametrize("form", [f for f in FORMS if f != "inline"])
@pytest.mark.parametrize("read", list(READS))
@pytest.mark.parametrize("use", ["play", "element store", "user function", "assigned first"])
@pytest.mark.parametrize("declaration", ["generated", "file"])
def test_a_wave_reads_so_in_every_form(compile_ordo, wave_folder, declaration, use, read, form):
    check_as_twin(compile_ordo, wave_folder, WAVE_DECLARATIONS[declaration], WAVE_USES[use], read, form)


@pytest.mark.parametrize("form", list(FORMS))
@pytest.mark.parametrize("read", list(READS))
@pytest.mark.parametrize("use", list(VARIABLE_USES))
@pytest.mark.parametrize("declaration", list(VARIABLE_DECLARATIONS))
def test_a_var_or_cvar_reads_as_declared_without_value(compile_ordo, wave_folder, declaration, use, read, form):
    check_as_twin(compile_ordo, wave_folder, VARIABLE_DECLARATIONS[declaration], VARIABLE_USES[use], read, form)


# A program whose declaring case is selected, and whose later case, not
# selected, uses the wave: the wave is the declared one, as if declared in
# front of the switch.
SELECTED = "switch (0) {{\n  case 0:\n    {d}\n    playWave(w);\n  case 1:\n    {u}\n}}"


# Not the unknown function, nor the triggered play, which refuses waves as
# short as these.
@pytest.mark.parametrize("use", [u for u in WAVE_USES if u not in ("length", "triggered play")])
@pytest.mark.parametrize("declaration", ["generated", "file", "raw file"])
def test_a_wave_declared_in_the_selected_case_is_the_declared_one(compile_ordo, wave_folder, declaration, use):
    declared = WAVE_DECLARATIONS[declaration][0]
    used = WAVE_USES[use].replace("\n", "\n    ")
    program = FRONT + SELECTED.format(d=declared, u=used)
    device = DEVICES.get(use, MELKA)
    elf, extra = compile_with(compile_ordo, program, wave_folder, device)
    in_front = FRONT + declared + "\n" + SELECTED.format(d="", u=used)
    elf_in_front, extra_in_front = compile_with(compile_ordo, in_front, wave_folder, device)
    assert extra["messages"] == extra_in_front["messages"]
    assert Image(elf).data(".text") == Image(elf_in_front).data(".text")
