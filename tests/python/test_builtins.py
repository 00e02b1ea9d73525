"""Built-in, math and message functions through compile_ordo."""
import pytest

from elf_sections import Image

VESKA = ("VESKA8", {"samplerate": 2.4e9})
MELKA = ("MELKA", {})


def compiled(compile_ordo, program, device=VESKA):
    devtype, kwargs = device
    return compile_ordo(program, devtype, **kwargs)


def failure(compile_ordo, program, device=VESKA):
    devtype, kwargs = device
    with pytest.raises(RuntimeError) as raised:
        compile_ordo(program, devtype, **kwargs)
    return str(raised.value)


def code_words(compile_ordo, program, device=VESKA):
    elf, _ = compiled(compile_ordo, program, device)
    return Image(elf).data(".text")


@pytest.mark.parametrize("expression, value", [
    ("sqrt(16)", 4), ("round(2.5)", 3), ("log2(8)", 3), ("pow(2, 3)", 8),
])
def test_math_folds_to_the_constant(compile_ordo, expression, value):
    assert code_words(compile_ordo, f"var t = {expression};") == code_words(compile_ordo, f"var t = {value};")


@pytest.mark.parametrize("program, device, message", [
    ("var t = acos(1.0001);", VESKA, "acos: invalid argument"),
    ("var t = sqrt(-1);", VESKA, "sqrt: invalid argument"),
    ("var t = pow(2);", VESKA, "function 'pow' accepts exactly two arguments"),
    ("var x = 2;\nvar t = sqrt(x);", VESKA, "function 'sqrt' expects only const arguments"),
    ("void playWave() { }", VESKA, "function 'playWave' is a predefined function and cannot be overwritten"),
    ('playWaveNow("w");', VESKA,
     "function 'playWaveNow' is deprecated as not compatible with AWG FIFO architecture"),
    ('prefetchIndexed("w", 0, 16);', MELKA, "function 'prefetchIndexed' not supported on MELKA devices"),
    ('info("%1% %2%", 1);', VESKA, "function 'info' expected more arguments with the given string"),
    ('info("%1$300000000d", 1);', VESKA, "function 'info' can't interpret the format of the given string"),
])
def test_refused_calls_fail_the_compile_with_the_message(compile_ordo, program, device, message):
    assert message in failure(compile_ordo, program, device)


def test_math_on_a_parameter_waits_for_the_call(compile_ordo):
    _, extra = compiled(compile_ordo, "void f(const x) { var y = acosh(x); } f(2);")
    assert extra["messages"] == ""


def test_info_reports_its_text(compile_ordo):
    _, extra = compiled(compile_ordo, 'info("hello");')
    assert extra["messages"] == "Info: hello\n"


def test_info_prints_integral_values_beyond_32_bits(compile_ordo):
    _, extra = compiled(compile_ordo, 'info("%1%", 3e9);')
    assert extra["messages"] == "Info: 3000000000\n"


def test_generate_returns_a_wave(compile_ordo):
    direct = code_words(compile_ordo, 'wave w = generate("sine", 8, 0, 1);')
    assert direct == code_words(compile_ordo, "wave w = sine(8, 0, 1);")
