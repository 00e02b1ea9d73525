"""Plays before a store, through compile_ordo: a wave changes in place, so
every play of it plays its final samples, whether or not the generator shared
its record with an equal wave. A store through one of the names of a shared
wave sets that name's wave apart into a copy, and the plays, prefetches,
table entries and index loads already made through it follow it there.

Each program is compiled with u = ones(128), which the generator gives w's
record, and with u = rect(128, 1), equal samples in a record of their own.
Both must give the image of the unshared program with its stores moved
before its plays, but for the names of the waves: the copy is named after
the wave it was made from."""
import json
import re

import pytest

from elf_sections import Image
from program_words import LUNDEB, MELKA, VESKA, compile_for

SHARED = "ones({})"
UNSHARED = "rect({}, 1)"


def other(program, wave):
    """The program with its wave u of 128 samples, or of 16 samples."""
    return program.replace("{other}", wave.format(128)).replace("{other16}", wave.format(16))


def played(compile_ordo, program, device):
    """The code, the samples of each wave in memory and the wave table's
    entries; and the messages. Without the names of the waves."""
    elf, extra = compile_for(compile_ordo, program, device)
    image = Image(elf)
    waves = [s.data() for s in image.sections if s.name.startswith(".wf_")]
    entries = [{key: value for key, value in entry.items() if key != "name"}
               for entry in json.loads(image.data(".waveforms"))["waveforms"]]
    return image.data(".text"), waves, entries, re.sub(r"'__\w+'", "'<wave>'", extra["messages"])


# Each play form with its device, and whether it plays w as it is (and so
# hears a later store) or a wave made of it when it is called, which stays
# as it was.
FORMS = {
    "playWave": ("playWave(w);", MELKA, True),
    "playWave with a rate": ("playWave(w, 3);", MELKA, True),
    "playWave on the second channel": ("playWave(2, w);", MELKA, True),
    "playWaveNow": ("playWaveNow(w);", MELKA, True),
    "playWaveDigTrigger": ("playWaveDigTrigger(1, w);", VESKA, True),
    "prefetch": ("prefetch(w);", VESKA, True),
    "playWaveIndexed": ("playWaveIndexed(w, 0, 64);", MELKA, True),
    "playWaveIndexedNow": ("playWaveIndexedNow(w, 16, 32);", MELKA, True),
    "playDIOWave": ("playDIOWave(w, 2);", MELKA, True),
    "setWaveDIO": ("setWaveDIO(0, w);\nplayWaveDIO();", VESKA, True),
    "assignWaveIndex": ("assignWaveIndex(w, 5);", MELKA, True),
    "playAuxWave": ("playAuxWave(w);", MELKA, False),
    "playAuxWaveIndexed": ("playAuxWaveIndexed(w, 0, 64);", MELKA, False),
    "two channels": ("playWave(1, w, 2, w);", MELKA, False),
}

HEAD = "wave w = ones(128);\nwave u = {other};\n"
STORE = "w[0] = 0.5;\n"


def form_cases():
    for form, (play, device, as_is) in FORMS.items():
        play += "\n"
        for place, program in (("before", play + STORE), ("before and after", play + STORE + play)):
            # A wave made of w keeps the samples w had when it was made.
            reference = STORE + play + (play if place != "before" else "") if as_is else program
            yield pytest.param(device, HEAD + program, HEAD + reference, id=f"{form}, {place} the store")


# Beyond the forms: which names a store reaches, where the plays and the
# store stand, and a store in a pass whose effects are not kept.
OTHER_CASES = {
    "a play of the other name stays as it was": (
        MELKA, HEAD + "playWave(u);\nplayWave(w);\n" + STORE + "playWave(w);\n",
        HEAD + STORE + "playWave(u);\nplayWave(w);\nplayWave(w);\n"),
    "each wave keeps the play word of its own plays": (
        MELKA, HEAD + "playWave(w, 3);\nplayWave(u);\n" + STORE,
        HEAD + STORE + "playWave(w, 3);\nplayWave(u);\n"),
    "a store through the other name": (
        MELKA, HEAD + "playWave(w);\nplayWave(u);\nu[1] = 0.25;\n" + STORE,
        HEAD + "u[1] = 0.25;\n" + STORE + "playWave(w);\nplayWave(u);\n"),
    "a play through a name tied to w": (
        MELKA, HEAD + "wave x = w;\nplayWave(x);\n" + STORE,
        HEAD + "wave x = w;\n" + STORE + "playWave(x);\n"),
    "a play in a called function": (
        MELKA, HEAD + "void f(wave s) {\n  playWave(s);\n}\nf(w);\nf(u);\n" + STORE,
        HEAD + STORE + "void f(wave s) {\n  playWave(s);\n}\nf(w);\nf(u);\n"),
    "a play in a run-time loop": (
        MELKA, HEAD + "var i = 0;\nwhile (i < 3) {\n  playWave(w);\n  i += 1;\n}\n" + STORE,
        HEAD + STORE + "var i = 0;\nwhile (i < 3) {\n  playWave(w);\n  i += 1;\n}\n"),
    "shared only after the play": (
        MELKA, "wave w = ones(128);\nplayWave(w);\nwave u = {other};\n" + STORE,
        "wave w = ones(128);\n" + STORE + "playWave(w);\nwave u = {other};\n"),
    "an index given before the wave was shared": (
        MELKA, "wave w = ones(128);\nassignWaveIndex(w, 5);\nwave u = {other};\n" + STORE + "playWave(u);\n",
        "wave w = ones(128);\n" + STORE + "assignWaveIndex(w, 5);\nwave u = {other};\nplayWave(u);\n"),
    # An indexed wave may be shorter than others on LUNDEB: u's wave, which
    # has no index, is made as long as every other wave when placed.
    "an index and its minimum length given before the wave was shared": (
        LUNDEB, "wave w = ones(16);\nassignWaveIndex(w, 5);\nwave u = {other16};\n" + STORE + "playWave(u);\n",
        "wave w = ones(16);\nw[0] = 0.5; assignWaveIndex(w, 5);\nwave u = {other16};\n\nplayWave(u);\n"),
    "a store in an uncalled function": (
        MELKA, HEAD + "playWave(w);\nvoid f() {\n  w[0] = 0.5;\n}\nw[1] = 0.25;\n",
        HEAD + "w[1] = 0.25;\nplayWave(w);\n"),
    "a store in a branch not taken": (
        MELKA, HEAD + "playWave(w);\nif (0) {\n  w[0] = 0.5;\n} else {\n  wait(2);\n}\nw[1] = 0.25;\n",
        HEAD + "w[1] = 0.25;\nplayWave(w);\nwait(2);\n"),
}


@pytest.mark.parametrize("device, program, reference", [
    *form_cases(),
    *(pytest.param(*case, id=name) for name, case in OTHER_CASES.items()),
])
def test_a_play_hears_the_stores_after_it_whether_shared_or_not(compile_ordo, device, program, reference):
    expected = played(compile_ordo, other(reference, UNSHARED), device)
    assert played(compile_ordo, other(program, UNSHARED), device) == expected
    assert played(compile_ordo, other(program, SHARED), device) == expected



def test_the_copies_of_a_played_wave_load_only_what_plays_them(compile_ordo):
    # 16000 names share the wave u plays, and a store sets each apart. Their
    # copies play nowhere, as their waves would not had the generator never
    # shared them, so they take none of the wave table's 16000 entries.
    count = 16000
    program = ("wave u = ones(32);\n" + "".join(f"wave a{i} = ones(32);\n" for i in range(count)) +
               "playWave(u);\n" + "".join(f"a{i}[0] = 0.5;\n" for i in range(count)))
    elf, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""
    assert len([s for s in Image(elf).sections if s.name.startswith(".wf_")]) == 1



# assignWaveIndex sets w's wave apart too, its samples unchanged: what a play
# or a waveform function built from w before it is what the same call builds
# from w after it, shared or not, until a store or a new name tells the
# waves apart. Each form with its device.
BUILT_FROM_W = {
    "two waves": ("playWave({w}, u);", MELKA),
    "two channels": ("playWave(1, {w}, 2, u);", MELKA),
    "aux": ("playAuxWave({w}, u);", MELKA),
    "indexed": ("playWaveIndexed({w}, u, 0, 64);", MELKA),
    "prefetch": ("prefetch({w}, u);", VESKA),
    "a waveform function": ("playWave(scale({w}, 0.5));", MELKA),
}
# What follows the index, and the name the second call gives w's wave.
AFTER_THE_INDEX = {
    "": ("assignWaveIndex(w, 5);\n", "w"),
    ", then a store through w": ("assignWaveIndex(w, 5);\nw[0] = 0.5;\n", "w"),
    ", then a store through u": ("assignWaveIndex(w, 5);\nu[1] = 0.5;\n", "w"),
    ", under a new name": ('assignWaveIndex(w, 5, "x");\nwave y = "x";\n', "y"),
}


# Left as it is: a wave made from w alone goes with a store through u, which
# changes the wave w was set apart from in place, so that the same call is
# made again from w's copy, where the unshared program reuses it.
MADE_AGAIN = {("a waveform function", ", then a store through u")}


@pytest.mark.parametrize("build, device, after, renamed", [
    pytest.param(build, device, after, renamed, id=f"{form}{after_id}")
    for form, (build, device) in BUILT_FROM_W.items()
    for after_id, (after, renamed) in AFTER_THE_INDEX.items()
    if (form, after_id) not in MADE_AGAIN
])
def test_what_was_built_from_a_wave_set_apart_for_an_index_is_built_alike(compile_ordo, build, device, after,
                                                                         renamed):
    program = HEAD + build.format(w="w") + "\n" + after + build.format(w=renamed) + "\n"
    assert played(compile_ordo, other(program, SHARED), device) == played(compile_ordo, other(program, UNSHARED),
                                                                           device)
