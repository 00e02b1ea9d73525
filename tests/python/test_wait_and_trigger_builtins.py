"""Wait, trigger, timed-execution, pseudo-random and sequencer-control built-ins through compile_ordo."""
import json

import pytest

from elf_sections import Image
from program_words import MELKA, MELKD, VESKA, LUNDEB, body_words, compile_for


@pytest.mark.parametrize("program, device, expected", [
    ("now();", MELKA, [0xF600001C]),
    ("at(100);", MELKA, [0x41000064, 0xF610001D, 0x51080000, 0xE1100000]),
    ("wait(6);", MELKA, [0x40000000] * 6),
    ("wait(7);", MELKA, [0x51020000, 0x42000001, 0xF620001A, 0xE1100000]),
    ("wait(100);", VESKA, [0x41000064, 0xF6100069]),
    ("waitDigTrigger(1);", LUNDEB, [0xF6000042]),
    ("waitWave();", VESKA, [0xF1000000]),
    ("setPRNGSeed(1234);", VESKA, [0x410004D2, 0xF6100074]),
    ("sync();", VESKA, [0xF600006E]),
    ("setID(5);", MELKA, [0x41000005, 0xF6100021]),
])
def test_builtin_gives_its_words(compile_ordo, program, device, expected):
    assert body_words(compile_ordo, program, device) == expected


@pytest.mark.parametrize("program, device, message", [
    ("now();", VESKA, "function 'now' not supported on VESKA devices"),
    ("wait(-1);", VESKA, "wait expects a positive argument"),
    ("wait(-1);", MELKA, "wait expects a positive argument"),
    ("waitDIOTrigger(); waitTandemTrigger();", MELKD,
     "DIO and Tandem external triggering can't be mixed in the same program"),
    ("setPRNGSeed(0.5);", VESKA, "PRNG seed equal to zero is not valid"),
    ('setPRNGSeed("a");', VESKA, "function 'setPRNGSeed' expects a single const, cvar or var argument"),
    ("const inf = 1e308 * 10; wait(inf - inf);", MELKA, "wait expects a positive argument"),
])
def test_refused_call_fails_the_compile(compile_ordo, program, device, message):
    with pytest.raises(RuntimeError) as raised:
        compile_for(compile_ordo, program, device)
    assert message in str(raised.value)


@pytest.mark.parametrize("program, device, kind", [
    ("waitDIOTrigger();", MELKA, "dio"),
    ("waitTandemTrigger();", VESKA, "tandem"),
])
def test_external_triggering_is_written_to_the_version_section(compile_ordo, program, device, kind):
    elf, _ = compile_for(compile_ordo, program, device)
    assert json.loads(Image(elf).data(".version_json"))["external_triggering"] == kind


def test_parameter_of_a_user_function_waits_for_the_call(compile_ordo):
    program = "void f(const k) { waitDigTrigger(k); } f(1);"
    assert body_words(compile_ordo, program, LUNDEB) == [0xF6000042]


def test_timer_count_beyond_31_bits_is_kept_whole(compile_ordo):
    # 2^31 cycles less the six of the timer sequence itself.
    assert body_words(compile_ordo, "wait(2147483648.0);", MELKD)[1:3] == [0x42000FFA, 0x5227FFFF]


def test_deprecated_wait_warns_and_still_waits(compile_ordo):
    _, extra = compile_for(compile_ordo, "waitOscPhaseOfDemod(1);", MELKA)
    assert "function 'waitOscPhaseOfDemod' is deprecated, please use 'waitDemodOscPhase'" in extra["messages"]
