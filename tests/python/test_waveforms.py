"""Waveform functions through compile_ordo: samples read back into the
program, and refused arguments reported at their line."""
import re

import pytest

from elf_sections import Image

# A sample times 1000 lands in a register that the loop keeps alive, so the
# listing shows it as the constant of one addi.
READ_BACK = """\
wave w = {call};
var v = w[{index}] * 1000;
while (v != 0) {{ v -= 1; }}
"""


def first_constant(elf):
    listing = Image(elf).data(".asm").decode()
    return int(re.search(r"addi R1, R0, (-?\d+)", listing).group(1))


def test_the_sample_of_a_ramp_reaches_the_program(compile_ordo):
    program = "wave w = ramp(5, 0, 1); var v = w[3] * 1000; while (v > 0) { v -= 1; }"
    elf, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""
    assert re.search(r"addi R\d+, R0, 750\n", Image(elf).data(".asm").decode())


@pytest.mark.parametrize("call, index, value", [
    ("ramp(5, 0, 1)", 1, 250),
    ("ones(4)", 3, 1000),
    ("rect(8, -0.25)", 7, -250),
    ("sine(4, 0, 1)", 1, 1000),
    ("cosine(4, 0.5, 0, 1)", 2, -500),
    ("sawtooth(8, 0, 1)", 5, -750),
    ("triangle(8, -3*M_PI/2, 1)", 0, 1000),
    ("sinc(5, 2, 1)", 1, 756),
    ("chirp(8, 0.1, 0.2)", 2, 987),
    ("vect(0.125, 0.5)", 1, 500),
    ("gauss(5, 0.5, 2, 1)", 2, 500),
    ("drag(11, 5, 2)", 3, 1000),
    ("hann(5)", 2, 1000),
    ("hamming(5)", 2, 1000),
    # 0.3399999999999999: the var keeps the integer part.
    ("blackman(5, 0.16)", 1, 339),
    ("rrc(5, 2, 0.5)", 2, 1136),
    ("randomGauss(4, 0, 1)", 0, 789),
    ("randomUniform(4)", 1, -499),
    ("rand(4, 0, 1)", 2, -1871),
    ("marker(8, 1)", 0, 0),
    ("placeholder(32)", 0, 0),
])
def test_samples_follow_the_formulas(compile_ordo, call, index, value):
    elf, _ = compile_ordo(READ_BACK.format(call=call, index=index), "MELKA")
    assert first_constant(elf) == value


def test_random_waves_repeat_from_compile_to_compile(compile_ordo):
    program = READ_BACK.format(call="randomGauss(64, 0, 1)", index=63)
    assert compile_ordo(program, "VESKA8", samplerate=2.4e9) == compile_ordo(program, "VESKA8", samplerate=2.4e9)


def test_a_wave_changed_in_place_is_not_handed_out_again(compile_ordo):
    program = "wave a = ones(8);\na[0] = 0.5;\n" + READ_BACK.format(call="ones(8)", index=0)
    elf, _ = compile_ordo(program, "MELKA")
    assert first_constant(elf) == 1000


@pytest.mark.parametrize("call, message", [
    ("ramp(4, 0, 1.5)", "argument 3 of ramp is out of the allowed range of -1.0 to 1.0"),
    ("zeros(-1)", "argument 1 (length) of zeros must be positive"),
    ("sine(8, 0)", "function 'sine' expects 3 argument(s), 2 argument(s) given"),
    ("chirp(8, 0.1)", "function 'chirp' expects 3 or 4 arguments, 2 argument(s) given"),
    ("gauss(10, 5, 0)", "argument 3 (sigma) of gauss is not allowed to be 0"),
    ("sinc(5, 2, 0)", "argument 3 (beta) of sinc is not allowed to be 0"),
    ("lfsrGaloisMarker(8, 3, 12, 1)", "2 (markerBit) value 3 must be 1 or 2"),
    ("placeholder(8, 1, 1, 1)", "function 'placeholder' expects 1 to 3 argument(s), 4 argument(s) given"),
    ('ones("x")', "argument 1 (length) of ones must be a const"),
    ("cut(ones(8), 2, 8)", "argument 3 (to) of cut is greater than the waveform length"),
    ("zeros(2000000000)",
     "argument 1 (length) of zeros is too large: 2000000000 samples do not fit into an image of 268435456 bytes"),
])
def test_refused_arguments_are_reported_at_their_line(compile_ordo, call, message):
    program = f"var x = 1;\nconst c = 2;\nwave w = {call};\n"
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    assert str(error.value) == f"Compilation failed: Compiler Error (line: 3): {message}\n"


def test_warnings_are_reported_at_their_line_and_the_wave_is_made(compile_ordo):
    program = "var x = 1;\nwave a = sine(8, 1.5, 0, 1);\nwave b = mask(8, 1);\nwave c = gauss(8, 9, 1);\n"
    _, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == (
        "Warning (line: 2): sine has a higher amplitude than 1.0, waveform amplitude will be limited to 1.0\n"
        "Warning (line: 3): function 'mask' is deprecated, please use 'marker'\n"
        "Warning (line: 4): argument 2 (position) of gauss is larger than the waveform length\n")
