"""Waves played through compile_ordo end up in the image: their sections with
addresses, sizes and sample words, the .waveforms and .channels metadata, and
the play code in the listing."""
import json
import struct

import pytest

from elf_sections import Image

VESKA = ("VESKA8", {"samplerate": 2.4e9})


def compiled(compile_ordo, program, devtype, **kwargs):
    elf, extra = compile_ordo(program, devtype, **kwargs)
    return Image(elf), extra["messages"]


def wave_sections(image):
    return [s for s in image.sections if s.name.startswith(".wf_")]


def listing(image):
    return [line.split("\t")[-1] for line in image.data(".asm").decode().splitlines()]


def test_one_wave_on_melka(compile_ordo):
    image, messages = compiled(compile_ordo, "wave w = ones(32); playWave(w);", "MELKA")
    assert messages == ""
    (wave,) = wave_sections(image)
    assert (wave["sh_addr"], wave.data_size) == (0xD0001000, 64)
    assert wave.data() == b"\xfc\x7f" * 32
    # Allocation moved the table's start behind the reserved page: measured
    # from there, the first wave needs no padding section in front of it.
    assert image.names[0] == wave.name and not any(n.startswith(".dd_") for n in image.names)
    (entry,) = json.loads(image.data(".waveforms"))["waveforms"]
    assert entry["length"] == "32" and entry["play_config"] == "5242753"
    assert struct.unpack("<2i", image.data(".channels")) == (-16383, 0)
    code = listing(image)
    assert "cwvf 5242753" in code
    assert [c.split()[0] for c in code if c.split() and c.split()[0] in ("prf", "wprf", "wvf")] == \
        ["prf", "wprf", "wvf"]


def test_a_second_wave_follows_the_first(compile_ordo):
    program = "wave a = ones(32); wave b = sine(32, 0, 1); playWave(a); playWave(2, b);"
    image, _ = compiled(compile_ordo, program, "MELKA")
    assert [s["sh_addr"] for s in wave_sections(image)] == [0xD0001000, 0xD0001040]
    # The plays differ in their channels: each sets its own play word.
    assert sum(1 for c in listing(image) if c.startswith("cwvf")) == 3


def test_veska_prefetches_whole_pages(compile_ordo):
    devtype, kwargs = VESKA
    image, _ = compiled(compile_ordo, "wave w = gauss(64, 32, 8); playWave(w);", devtype, **kwargs)
    (wave,) = wave_sections(image)
    assert wave["sh_addr"] == 0x80000000
    assert "prf R1, R0, 4096" in listing(image)


def test_a_wave_longer_than_the_cache_is_streamed_by_each_play(compile_ordo):
    image, messages = compiled(compile_ordo, "wave w = ones(80000); playWave(w); playWave(w);", "MELKA")
    assert "waveforms are not fitting into cache memory, gapless playback is not guaranteed" in messages
    code = listing(image)
    # Each play loops over the halves of its region with labels of its own.
    labels = [c for c in image.data(".asm").decode().splitlines() if c.startswith(("play", "done"))]
    assert len(labels) == 4 and len({label.split(":")[0] for label in labels}) == 4
    assert sum(1 for c in code if c.startswith("xnori")) == 2


def test_lundeb_wave_memory_bound(compile_ordo):
    with pytest.raises(RuntimeError, match="waveforms are not fitting into wave memory"):
        compile_ordo("wave w = ones(200000); playWave(w);", "LUNDEB4")
    image, _ = compiled(compile_ordo, "wave w = ones(196608); playWave(w);", "LUNDEB4")
    # A wave of the whole memory plays in two halves.
    assert sum(1 for c in listing(image) if c.startswith("wvf")) == 2


def test_a_placeholder_takes_memory_but_no_file_bytes(compile_ordo):
    image, _ = compiled(compile_ordo, "wave p = placeholder(1024); playWave(p);", "LUNDEB4")
    (wave,) = wave_sections(image)
    assert wave["sh_type"] == "SHT_NOBITS" and wave.data_size == 2048


def test_a_csv_wave_plays_under_its_file_name(compile_ordo, tmp_path):
    (tmp_path / "pulse.csv").write_text("".join(f"{k / 40}\n" for k in range(32)))
    image, messages = compiled(compile_ordo, 'playWave("pulse");', "MELKA", wavepath=str(tmp_path),
                               waveforms=None)
    assert messages == ""
    (entry,) = json.loads(image.data(".waveforms"))["waveforms"]
    assert entry["name"] == "pulse" and entry["filename"] == str(tmp_path / "pulse.csv")
    assert json.loads(image.data(".arguments"))["waves"] == [str(tmp_path)]
    assert [s.name for s in wave_sections(image)] == [".wf_pulse"]


@pytest.mark.parametrize("devtype, kwargs", [
    ("MELKA", {}), ("MELKD", {}), VESKA, ("LUNDEB4", {}), ("LUNDEC", {"sequencer": "sg"}),
])
def test_every_kind_that_plays_waves_plays_one(compile_ordo, devtype, kwargs):
    image, _ = compiled(compile_ordo, "wave w = ones(256); playWave(w);", devtype, **kwargs)
    (wave,) = wave_sections(image)
    assert wave.data_size >= 512
    assert any(c.startswith("wvf") for c in listing(image))


# An empty cut next to waves of 128 samples, the shortest playWaveDigTrigger
# takes; z is the silence it stands for.
EMPTY_AND_ZEROS = "wave a = ramp(128, 0, 1);\nwave c = cut(a, 3, 3);\nwave z = zeros(128);\n"


def code_and_samples(compile_ordo, program, devtype, kwargs):
    image, _ = compiled(compile_ordo, program, devtype, **kwargs)
    return image.data(".text"), [s.data() for s in wave_sections(image)]


@pytest.mark.parametrize("play, devtype, kwargs", [
    ("playWave(1, {e}, 2, a);", "MELKA", {}),
    ("playWave(1, a, 2, {e});", "MELKA", {}),
    ("playWave({e}, a);", "MELKA", {}),
    ("playWave(1, {e}, 2, a);", "LUNDEB4", {}),
    ("playWaveNow({e}, a);", "MELKA", {}),
    ("playWaveIndexed({e}, a, 0, 64);", "MELKA", {}),
    ("playWaveIndexedNow(1, a, 2, {e}, 16, 64);", "MELKA", {}),
    ("playAuxWave({e}, a);", "MELKA", {}),
    ("playAuxWave(1, a, 3, {e});", "MELKA", {}),
    ("playAuxWaveIndexed({e}, a, 0, 64);", "MELKA", {}),
    ("playDIOWave({e}, a, 2);", "MELKA", {}),
    ("prefetch({e}, a);", *VESKA),
    ("playWaveDigTrigger(1, {e}, a);", *VESKA),
])
def test_an_empty_wave_among_several_plays_a_channel_of_zeros(compile_ordo, play, devtype, kwargs):
    empty = code_and_samples(compile_ordo, EMPTY_AND_ZEROS + play.format(e="c"), devtype, kwargs)
    zeros = code_and_samples(compile_ordo, EMPTY_AND_ZEROS + play.format(e="z"), devtype, kwargs)
    assert empty == zeros


def test_an_empty_wave_among_several_warns_that_it_is_filled(compile_ordo):
    _, messages = compiled(compile_ordo, EMPTY_AND_ZEROS + "playWave(c, a);", "MELKA")
    assert messages == ("Warning (line: 4): the given waveforms are not of same length, shorter waveforms "
                        "will be filled with zeros to match the length of the longest waveform\n")


def test_an_empty_wave_alone_plays_nothing(compile_ordo):
    image, messages = compiled(compile_ordo, EMPTY_AND_ZEROS + "playWave(c);", "MELKA")
    assert "waveform '__cut_2_3' size 0 is below the minimal waveform length" in messages
    assert wave_sections(image) == []
    assert not any(c.startswith(("prf", "wvf")) for c in listing(image))
