"""Oscillator, sine, user-register and DIO built-ins through compile_ordo: the
words they compile to and the messages of refused calls."""
import json

import pytest

from elf_sections import Image

VESKA = ("VESKA8", "", 0, {"samplerate": 2.4e9})
VESKA_1 = ("VESKA8", "", 1, {"samplerate": 2.4e9})
MELKA = ("MELKA", "", 0, {})
LUNDEA = ("LUNDEA4", "", 0, {})
LUNDEB = ("LUNDEB4", "", 0, {})


def compile_program(compile_ordo, program, device):
    devtype, options, index, kwargs = device
    return compile_ordo(program, devtype, options, index, **kwargs)


def words(image):
    data = image.data(".text")
    return " ".join(f"{int.from_bytes(data[i:i + 4], 'little'):08X}" for i in range(0, len(data), 4))


@pytest.mark.parametrize("program, device, code", [
    ("setSinePhase(1, 90);", VESKA_1, "51000200 F6100071"),
    ("resetOscPhase();", VESKA, "41000001 F6100017 41000088 F6100016 41000005 F6100069"),
    ("setOscFreq(2, 100e6);", LUNDEB,
     "41000000 F610008D 41000CCC 511CCCCC F610008E 41000CCC F610008F 41000002 F610008C 4100000A F6100069"),
    ("setUserReg(3, 7);", MELKA, "41000007 F6100003 4100000B F6100010 41000003 F6100011 F7000000"),
])
def test_built_in_words(compile_ordo, program, device, code):
    elf, extra = compile_program(compile_ordo, program, device)
    assert extra["messages"] == ""
    assert code in words(Image(elf))


def test_set_dio_marks_the_image_as_using_dio_triggering(compile_ordo):
    elf, _ = compile_program(compile_ordo, "setDIO(5);", MELKA)
    image = Image(elf)
    assert "41000005 51100000 F6100020" in words(image)
    assert json.loads(image.data(".version_json"))["external_triggering"] == "dio"


def test_sine_phase_declares_its_node(compile_ordo):
    elf, _ = compile_program(compile_ordo, "setSinePhase(1, 90);", VESKA_1)
    assert json.loads(Image(elf).data(".nodes_json")) == {
        "nodes": [{"name": "SINEPHASE", "index": [3], "size": 1, "modes": ["custom"]}]}


@pytest.mark.parametrize("index", [7, 8, 2**31 - 1])
def test_any_sequencer_index_resets_only_oscillators_of_its_own(compile_ordo, index):
    elf, extra = compile_program(compile_ordo, "resetOscPhase();\nsetSinePhase(1, 90);",
                                 ("VESKA8", "PARO", index, {"samplerate": 2.4e9}))
    assert extra["messages"] == ""
    code = words(Image(elf))
    assert "F6100017 41000088 F6100016" in code
    assert "51000200 F6100071" in code


@pytest.mark.parametrize("program, device, message", [
    ("resetOscPhase(2);", VESKA, "invalid resetOscPhase argument"),
    ("setOscFreq(6, 1e6);", LUNDEA, "invalid value for argument 0 of function setOscFreq"),
    ("const nan = 1e308 * 10 - 1e308 * 10;\nsetOscFreq(0, nan);", LUNDEB,
     "invalid value for argument 1 of function setOscFreq"),
    ('setSweepStep(0, "a");', LUNDEB, "function 'setSweepStep' expects (const, var) as arguments"),
    ("setUserReg(1024, 1);", MELKA, "setUserReg register must be in the range of 0 to 15"),
    ("wave w = ones(32);\nsetWaveDIO(1024, w);", VESKA,
     "Compiler Error (line: 2): invalid value for argument 0 of function setWaveDIO"),
    ("wave w = ones(32);\nsetWaveDIO(3, 1, 1, w);", VESKA, "Channel 1 has been defined multiple times"),
])
def test_refused_calls_fail_the_compile(compile_ordo, program, device, message):
    with pytest.raises(RuntimeError) as raised:
        compile_program(compile_ordo, program, device)
    assert message in str(raised.value)
