"""playWave and its kin through compile_ordo: the refusals and warnings of the
play arguments."""
import pytest

VESKA = ("VESKA8", {"samplerate": 2.4e9})
MELKA = ("MELKA", {})


def failure(compile_ordo, program, device):
    devtype, kwargs = device
    with pytest.raises(RuntimeError) as raised:
        compile_ordo(program, devtype, **kwargs)
    return str(raised.value)


@pytest.mark.parametrize("program, device, message", [
    ('playWave(1, 1, "w");', MELKA, "Compiler Error (line: 1): Channel 1 has been defined multiple times"),
    ('playWave(0, "w");', MELKA, "can't play channel 0, valid values for channel are from 1 to 2"),
    ("playWave(1, 2);", MELKA, "no waveform found in function playWave"),
    ("playWave();", MELKA, "function 'playWave' expects at least 1 argument(s), 0 arguments given"),
    ('playWave("w");', MELKA, "waveform 'w' does not exist"),
    ('wave w = zeros(32);\nplayWave(w, 1, 2);', MELKA,
     "mixing of numbered and unnumbered channels [ playWave(1,w1,w2) ] is not allowed"),
    ('wave w = zeros(32);\nvar r = 1;\nplayWave(w, r);', MELKA,
     "playWave sample rate can only be described with a const, not with a var"),
    ('playWaveDigTrigger(3, "w");', VESKA, "'playWaveDigTrigger' index must be 1 or 2"),
    ('wave w = zeros(100);\nplayWaveDigTrigger(1, w);', VESKA,
     "minimal waveform length for playWaveDigTrigger() command is 128 samples"),
    ('prefetch("w");', MELKA, "function 'prefetch' not supported on MELKA devices"),
    # A run-time variable cannot be a channel number nor a wave.
    ('var v = 1;\nplayWave(v, "w");', MELKA,
     "Compiler Error (line: 2): invalid argument type var in function 'playWave'; expects argument '1' to be const"),
])
def test_refused_plays_name_the_fault(compile_ordo, program, device, message):
    text = failure(compile_ordo, program, device)
    assert message in text


def test_a_short_wave_warns_that_it_is_zero_extended(compile_ordo):
    _, extra = compile_ordo("wave w = zeros(10);\nplayWave(w);", "MELKA")
    assert ("Warning (line: 2): waveform '__zeros_1_1' size 10 is below the minimal waveform length "
            "and will be zero-extended to 16 samples") in extra["messages"]


def test_a_trigger_parameter_is_checked_at_the_call(compile_ordo):
    definition = "wave w = zeros(128);\nvoid f(const t) { playWaveDigTrigger(t, w); }\n"
    devtype, kwargs = VESKA
    _, extra = compile_ordo(definition, devtype, **kwargs)
    assert extra["messages"] == ""
    assert "'playWaveDigTrigger' index must be 1 or 2" in failure(
        compile_ordo, definition + "f(5);", VESKA)
