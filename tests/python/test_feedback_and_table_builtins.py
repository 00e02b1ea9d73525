"""Feedback, table-entry, readout and table-play built-ins through compile_ordo."""
import json

import pytest

from elf_sections import Image
from program_words import MELKA, MELKD, VESKA, LUNDEA, LUNDEB, LUNDEC, body_words, compile_for


@pytest.mark.parametrize("program, device, expected", [
    ("playWaveDIO();", VESKA, [0xFC000400]),
    ("playWaveDIO();", LUNDEB, [0xFC001000]),
    ("playWaveTandem(TANDEM_DATA_RAW, 5);", VESKA, [0x41000005, 0xF610006F, 0xFC000400]),
    ("executeTableEntry(5);", VESKA, [0xFC000005]),
    ("executeTableEntry(QA_DATA_PROCESSED);", LUNDEC, [0xFC010000]),
    # A play of 32 samples without a wave; playHold sets the hold bit.
    ("playHold(32);", VESKA, [0x31000020]),
    ("playZero(32);", VESKA, [0x30000020]),
    ("startQA();", MELKD, [0x41000000, 0xF6100021, 0x41000010, 0x51103FF0, 0xF6100022, 0x41000000, 0xF6100022]),
])
def test_builtin_gives_its_words(compile_ordo, program, device, expected):
    assert body_words(compile_ordo, program, device) == expected


@pytest.mark.parametrize("program, device, message", [
    ("playWaveDIO();", MELKA, "function 'playWaveDIO' not supported on MELKA devices"),
    ("playWaveTandem(7);", VESKA, "Invalid Tandem data_type provided"),
    ("executeTableEntry(1030);", VESKA, "Invalid table index used for executeTableEntry"),
    ("startQA(65536);", MELKD, "invalid value for argument 1 of function startQA"),
    ("startQA(1, 1, 0, -1);", LUNDEA, "invalid value for argument 4 of function startQA"),
    ("startQAMonitor(-1);", MELKD, "invalid value for argument 1 of function startQAMonitor"),
    ("getFeedback(0);", LUNDEC, "Invalid Feedback data_type provided"),
    ("playZero(200000);", MELKA, "function 'playZero' expects argument 1 to be less than 131072"),
])
def test_refused_call_fails_the_compile(compile_ordo, program, device, message):
    with pytest.raises(RuntimeError) as raised:
        compile_for(compile_ordo, program, device)
    assert message in str(raised.value)


@pytest.mark.parametrize("program, device, kind", [
    ("playWaveDIO();", VESKA, "dio"),
    ("var d = getFeedback(TANDEM_DATA_RAW);", LUNDEB, "tandem"),
    ("playWaveTandem(TANDEM_DATA_OBRAN_REGISTER);", VESKA, "tandem"),
])
def test_external_triggering_is_written_to_the_version_section(compile_ordo, program, device, kind):
    elf, _ = compile_for(compile_ordo, program, device)
    assert json.loads(Image(elf).data(".version_json"))["external_triggering"] == kind


def test_feedback_source_of_a_parameter_waits_for_the_call(compile_ordo):
    # ld R1, 192 reads the raw readout; wvfet R1, 2 << 12 plays the entry it names.
    program = "void g(const s) { executeTableEntry(getFeedback(s)); } g(QA_DATA_RAW);"
    assert body_words(compile_ordo, program, LUNDEC) == [0xD10000C0, 0xFC102000]
