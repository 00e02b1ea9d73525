"""An element of a wave file, read or stored, reads the file as a play does:
wherever the element stands, a program means the same whether or not a play
of the file comes first, even in code that is dropped."""
import pytest

from elf_sections import Image
from wave_files import make_wave_folder

# The number of samples each file holds (all channels together).
SAMPLES = {"one": 32, "two": 64, "short": 3, "raw": 32}

# What is done to an element: "{w}" is the file's name, "{i}" the index.
USES = {
    "store": 'wave p = "{w}";\np[{i}] = 0.25;\nplayWave(p);',
    "read": 'wave p = "{w}";\ncvar x = p[{i}];\nwait(x * 64 + 70);',
}

# Where it stands; the file is played at the end, so that a store shows.
PLACES = {
    "top level": "{}",
    "called function": "void f() {{\n{}\n}}\nf();",
    "uncalled function": "void f() {{\n{}\n}}",
    "untaken branch": "if (0) {{\n{}\n}} else {{\n  wait(3);\n}}",
    "unselected case": "switch (1) {{\n  case 0:\n{}\n  case 1:\n    wait(3);\n}}",
}

# In front: dead code that plays the file, or the same without the play.
# The play still reports its own warnings, at its line.
PLAYED_FIRST = 'if (0) {{\n  playWave("{w}");\n}} else {{\n  wait(1);\n}}\n'
PLAY_LINE = "(line: 2)"
NOT_PLAYED = "if (0) {{\n  wait(1);\n}} else {{\n  wait(1);\n}}\n"


@pytest.fixture(scope="module")
def wave_folder(tmp_path_factory):
    return make_wave_folder(tmp_path_factory)


def outcome(compile_ordo, program, folder, leave_out_line=None):
    """Every section but the program's text, listing and lines, and the
    messages but those of `leave_out_line`; or the failure."""
    try:
        elf, extra = compile_ordo(program, "MELKA", wavepath=str(folder), waveforms=None)
        report = extra["messages"]
    except RuntimeError as error:
        elf, report = None, str(error).removeprefix("Compilation failed: ")
    messages = [line for line in report.splitlines() if not leave_out_line or leave_out_line not in line]
    if elf is None:
        return "failed", messages
    sections = {s.name: s.data() for s in Image(elf).sections if s.name not in (".c", ".asm", ".linenr")}
    return sections, messages


def program(front, place, use, wave, index):
    body = PLACES[place].format(USES[use].format(w=wave, i=index))
    return f"{front.format(w=wave)}{body}\nplayWave(\"{wave}\");\n"


@pytest.mark.parametrize("place", list(PLACES))
@pytest.mark.parametrize("use", list(USES))
@pytest.mark.parametrize("wave", list(SAMPLES))
def test_an_element_reads_the_file_whether_or_not_a_play_came_first(compile_ordo, wave_folder, wave, use, place):
    # The last sample, and the first past the end.
    last, past = SAMPLES[wave] - 1, SAMPLES[wave]
    got = outcome(compile_ordo, program(NOT_PLAYED, place, use, wave, last), wave_folder)
    assert got[0] != "failed", got[1]
    assert got == outcome(compile_ordo, program(PLAYED_FIRST, place, use, wave, last), wave_folder, PLAY_LINE)

    refused = outcome(compile_ordo, program(NOT_PLAYED, place, use, wave, past), wave_folder)
    assert refused[0] == "failed" and any("the array index is out of the array range" in m for m in refused[1])
    assert refused == outcome(compile_ordo, program(PLAYED_FIRST, place, use, wave, past), wave_folder, PLAY_LINE)


def test_an_element_read_gives_the_files_sample_and_a_store_plays(compile_ordo, wave_folder):
    # Sample 3 of one.csv is 4/64; the store shows in the played wave.
    read = 'wave p = "one";\nwait(p[3] * 64);\n'
    assert outcome(compile_ordo, read, wave_folder)[0][".text"] == outcome(compile_ordo, "wait(4);\n",
                                                                          wave_folder)[0][".text"]
    stored = outcome(compile_ordo, 'wave p = "one";\np[0] = 0.25;\nplayWave(p);\n', wave_folder)
    unchanged = outcome(compile_ordo, 'playWave("one");\n', wave_folder)
    waves = [name for name in stored[0] if name.startswith(".wf")]
    assert waves == [name for name in unchanged[0] if name.startswith(".wf")]
    assert [stored[0][name] for name in waves] != [unchanged[0][name] for name in waves]


def test_a_file_that_cannot_be_read_is_refused_at_the_element(compile_ordo, tmp_path):
    (tmp_path / "bad.csv").write_text("0.5\nnot a number\n")
    with pytest.raises(RuntimeError) as refused:
        compile_ordo('wave p = "bad";\ncvar x = p[0];\n', "MELKA", wavepath=str(tmp_path), waveforms=None)
    assert "(line: 2)" in str(refused.value)
    assert "the array index is out of the array range" not in str(refused.value)
