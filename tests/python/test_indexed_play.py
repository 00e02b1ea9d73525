"""Indexed, aux and DIO-triggered play and explicit wave indices through
compile_ordo: their refusals and warnings, with the line they name."""
import pytest

VESKA = ("VESKA8", {"samplerate": 2.4e9})
MELKA = ("MELKA", {})
NOT_PLANNED = "playing or loading waves is not supported yet"


def failure(compile_ordo, program, device):
    devtype, kwargs = device
    with pytest.raises(RuntimeError) as raised:
        compile_ordo(program, devtype, **kwargs)
    return str(raised.value)


@pytest.mark.parametrize("program, device, message", [
    ('playWaveIndexed("w", 0);', MELKA,
     "function 'playWaveIndexed' expects at least 3 argument(s), 2 arguments given"),
    ('prefetchIndexed("w", 0, 16);', MELKA, "function 'prefetchIndexed' not supported on MELKA devices"),
    # In FIFO play mode the registry refuses it first.
    ('prefetchIndexed("w", 0, 16);', VESKA, "function 'prefetchIndexed' is deprecated as not compatible"),
    ('wave w = zeros(64);\nassignWaveIndex(w, 16000);', MELKA,
     "Compiler Error (line: 2): waveform index exceeds wavetable size"),
    ('wave w = zeros(64);\nassignWaveIndex(w, -1);', MELKA, "waveform index exceeds wavetable size"),
    ('assignWaveIndex("x");', MELKA, "assignWaveIndex expects the name of the waveform as a string or wave"),
    ('wave w = zeros(64);\nassignWaveIndex(w, 1, "' + "a" * 100000 + '-");', MELKA,
     "invalid waveform name encountered"),
    ('wave w = zeros(64);\nplayAuxWave(5, w);', MELKA, "can't play channel 5"),
    ('wave w = zeros(128);\nplayWaveIndexed(w, 100, 64);', MELKA,
     "Compiler Error (line: 2): playWaveIndexed length is too long for the given offset"),
    ('wave w = zeros(128);\nplayWaveIndexed(w, -8, 64);', MELKA,
     "playWaveIndexed offset is higher than the waveform length itself"),
    ('wave w = zeros(128);\nplayWaveIndexed(w, 0, -64);', MELKA,
     "playWaveIndexed length is too long for the given offset"),
    ('wave w = zeros(64);\nplayDIOWave(w);', MELKA, "playDIOWave sample rate can not be greater than 450 MHz"),
    ('wave w = zeros(64);\nplayAuxWave(w, 6);', MELKA, "playAuxWave sample rate can not be greater than 14.0 MHz"),
])
def test_refused_plays_name_the_fault(compile_ordo, program, device, message):
    text = failure(compile_ordo, program, device)
    assert message in text
    assert NOT_PLANNED not in text


def test_a_length_parameter_gives_no_zero_length_warning(compile_ordo):
    definition = "wave w = zeros(128);\nvoid f(const n) { playWaveIndexed(w, 0, n); }\n"
    devtype, kwargs = MELKA
    _, extra = compile_ordo(definition, devtype, **kwargs)
    assert "length is 0" not in extra["messages"]


def test_a_long_valid_name_passes_the_name_check(compile_ordo):
    program = 'wave w = zeros(64);\nassignWaveIndex(w, 1, "' + "a" * 100000 + '");'
    devtype, kwargs = MELKA
    try:
        compile_ordo(program, devtype, **kwargs)
    except RuntimeError as error:
        assert "invalid waveform name" not in str(error)


@pytest.mark.parametrize("program", [
    "wave w = zeros(128);\nplayWaveIndexed(w, 0, 64);",
    "wave w = zeros(128);\nvar x = 3;\nplayWaveIndexed(w, x, 64);",
    "wave w = zeros(64);\nplayWaveIndexedNow(w, 0, 32);",
    "wave w = zeros(64);\nplayAuxWave(w);",
    "wave w = zeros(64);\nplayAuxWaveIndexed(w, 0, 32);",
    "wave w = zeros(64);\nplayDIOWave(w, 2);",
    "wave w = zeros(64);\nassignWaveIndex(w, 3);\nplayWave(w);",
])
def test_plays_compile_to_an_image(compile_ordo, program):
    devtype, kwargs = MELKA
    elf, extra = compile_ordo(program, devtype, **kwargs)
    assert elf[:4] == b"\x7fELF"
    assert "Error" not in extra["messages"]
