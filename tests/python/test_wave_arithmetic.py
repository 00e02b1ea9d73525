"""Wave arithmetic through compile_ordo: operators on waves and the
wave-combining functions, read back into the program as a var's constant."""
import re

import pytest

from elf_sections import Image

READ_BACK = """\
wave a = rect(4, 0.25);
wave b = {expression};
var v = b[{index}] * 1000;
while (v > 0) {{ v -= 1; }}
"""


def read_back(compile_ordo, expression, index=3):
    elf, extra = compile_ordo(READ_BACK.format(expression=expression, index=index), "MELKA")
    assert extra["messages"] == ""
    listing = Image(elf).data(".asm").decode()
    return int(re.search(r"addi R\d+, R0, (-?\d+)\n", listing).group(1))


@pytest.mark.parametrize("expression, value", [
    ("a * 2", 500),
    ("2 * a", 500),
    ("a - 0.5", -250),
    ("0.5 - a", 250),
    ("a + a", 500),
    ("a + 0.5", 750),
    ("-a", -250),
    ("a - a", 0),
    ("a / 0.5", 500),
    ("a * a * 16", 1000),
])
def test_operators_on_waves(compile_ordo, expression, value):
    assert read_back(compile_ordo, expression) == value


def test_the_scaled_sample_is_in_the_listing(compile_ordo):
    program = "wave a = rect(4, 0.25); wave b = a * 2; var v = b[3] * 1000; while (v > 0) { v -= 1; }"
    elf, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""
    assert re.search(r"addi R\d+, R0, 500\n", Image(elf).data(".asm").decode())


@pytest.mark.parametrize("expression, index, value", [
    ("add(a, ramp(4, 0, 0.75))", 3, 1000),
    ("multiply(a, ramp(4, 0, 0.75))", 2, 125),
    ("scale(a, -3)", 0, -750),
    ("join(a, ones(2))", 4, 1000),
    ("join(a, ones(2), 4)", 5, 625),
    ("interleave(a, ramp(4, 0, 0.75))", 5, 500),
    ("cut(ramp(5, 0, 1), 4, 2)", 0, 1000),
    ("flip(ramp(4, 0, 0.75))", 0, 750),
    ("circshift(ramp(4, 0, 0.75), 1)", 2, 750),
    ("filter(vect(0.5, 0.5), vect(1.0), ramp(4, 0, 0.75))", 3, 625),
])
def test_wave_functions(compile_ordo, expression, index, value):
    assert read_back(compile_ordo, expression, index) == value


@pytest.mark.parametrize("expression, message", [
    ("a / 0", "division by zero"),
    ("0.5 / a", "can't divide a const by a wave"),
    ("a / a", "can't divide a wave and a wave variable"),
    ("add(a, 5)", "function 'add' expects just waveforms (string or wave) as arguments"),
    ("join(a, 3)", "join expects at least 2 waveforms"),
    ("cut(a, 1, 4)", "argument 3 (to) of cut is greater than the waveform length"),
    ("circshift(a, -1)", "argument 2 (n) of circshift must be positive"),
    ("filter(a, zeros(2), a)", "first element of wave a can't be zero"),
    ("join(a, a, 2147483647)",
     "the result of join would have 2147483655 samples per channel on 1 channel(s), more than a waveform can hold"),
])
def test_refusals_are_errors_at_their_line(compile_ordo, expression, message):
    with pytest.raises(RuntimeError) as error:
        compile_ordo(f"wave a = rect(4, 0.25);\nwave b = {expression};\n", "MELKA")
    assert str(error.value).startswith(f"Compilation failed: Compiler Error (line: 2): {message}\n")


@pytest.mark.parametrize("program", [
    "wave w;\nwave b = add(w, w);\n",
    "wave w;\nwave b = w * 2;\n",
    "wave w;\nwave b = circshift(w, 1);\n",
    "wave w;\nwave b = join(w, w, 2);\n",
])
def test_a_wave_never_assigned_is_refused(compile_ordo, program):
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    assert str(error.value) == (
        "Compilation failed: Compiler Error (line: 2): tried to access uninitialized waveform\n")


@pytest.mark.parametrize("program", [
    "void f(wave w) { wave x = w - 0.5; wave y = 0.5 - w; }\nwave a = rect(4, 0.25);\nf(a);\n",
    "void f(const n) { wave x = sine(n, 0.5, 0, 1) - 0.5; }\nf(8);\n",
])
def test_functions_subtracting_from_a_wave_parameter_compile(compile_ordo, program):
    _, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""


@pytest.mark.parametrize("expression", [
    "cut(ones(8), 3, 3)",
    "circshift(cut(ones(8), 3, 3), 5)",
    "flip(zeros(0))",
    "circshift(zeros(0), 3)",
    "join(zeros(0), ones(2), 3)",
    "join(ones(2), zeros(0), zeros(0), 3)",
])
def test_empty_and_one_frame_waves_give_a_result(compile_ordo, expression):
    _, extra = compile_ordo(f"wave b = {expression};\n", "MELKA")
    assert extra["messages"] == ""


EMPTY_CUT = "wave a = ramp(4, 0, 0.75);\nwave c = cut(a, 2, 2);\n"


@pytest.mark.parametrize("use", [
    "wave d = circshift(c, 1);",
    "wave d = flip(c);",
    "wave d = scale(c, 2);",
    "wave d = add(c, c);",
    "wave d = join(c, c);",
    "wave d = join(c, a);",
    "wave d = interleave(c, c);",
    "playWave(c);",
])
def test_cut_from_a_position_to_itself_is_an_empty_wave_others_accept(compile_ordo, use):
    compile_ordo(EMPTY_CUT + use, "MELKA")


@pytest.mark.parametrize("use, message", [
    # No frame, so no sample to read.
    ("var v = c[0];", "the array index is out of the array range"),
    # No channel, unlike a one-channel wave.
    ("wave d = add(a, c);",
     "inconsistent number of channels in waveform add command (waveform __cut_2_3 has 0, expected 1)"),
    ("wave d = join(a, c);",
     "inconsistent number of channels in waveform join command (waveform __cut_2_3 has 0, expected 1)"),
])
def test_cut_from_a_position_to_itself_has_no_frame_and_no_channel(compile_ordo, use, message):
    with pytest.raises(RuntimeError) as error:
        compile_ordo(EMPTY_CUT + use, "MELKA")
    assert str(error.value) == f"Compilation failed: Compiler Error (line: 3): {message}\n"


def test_empty_cut_plays_as_the_shortest_wave(compile_ordo):
    _, extra = compile_ordo(EMPTY_CUT + "playWave(c);", "MELKA")
    assert extra["messages"] == ("Warning (line: 3): waveform '__cut_2_3' size 0 is below the minimal waveform "
                                 "length and will be zero-extended to 16 samples\n")


def test_wave_bound_from_a_string_parameter_waits_for_the_call(compile_ordo):
    _, extra = compile_ordo("void f(string s) {\n  wave x = s;\n  wave y = x * 0.5;\n}\n", "MELKA")
    assert extra["messages"] == ""
    with pytest.raises(RuntimeError) as error:
        compile_ordo("wave w;\nwave y = w * 0.5;\n", "MELKA")
    assert str(error.value) == "Compilation failed: Compiler Error (line: 2): tried to access uninitialized waveform\n"
