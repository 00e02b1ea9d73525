"""Values that do not convert to the number a built-in or a statement needs:
a text that is no number, or a value beyond 32 bits. Each is the built-in's
or the statement's own message at its line, never the conversion's text, and
the compile goes on, so that a later error is reported as well."""
import pytest

from program_words import LUNDEB, LUNDEC, MELKA, MELKD, VESKA, body_words, compile_for

LATER = "Compiler Error (line: 3): wait expects a positive argument\n"


@pytest.mark.parametrize("call, device, message", [
    # A channel number beyond 32 bits is no channel of the core.
    ('playWave(1e12, "w")', MELKA, "can't play channel 1e+12, valid values for channel are from 1 to 2"),
    ("executeTableEntry(1e20)", LUNDEB, "Invalid table index used for executeTableEntry"),
    ("executeTableEntry(-1e20)", VESKA, "Invalid table index used for executeTableEntry"),
    ('setInt("sigouts/0/on", 1e10)', MELKA, "value 1e+10 is out of range for 32 bits"),
    # The second value of the table and feedback built-ins.
    ('executeTableEntry(1, "a")', LUNDEB, "invalid value for argument 1 of function executeTableEntry"),
    ("executeTableEntry(1, w)", LUNDEB, "invalid value for argument 1 of function executeTableEntry"),
    ("executeTableEntry(1, 1e12)", LUNDEB, "value 1e+12 is out of range for 32 bits"),
    ('var d = getFeedback(TANDEM_DATA_RAW, "a")', VESKA, "invalid value for argument 1 of function getFeedback"),
    # The oscillator built-ins: a string that is no number is the wrong type.
    ('setOscFreq("a", 1e6)', LUNDEC, "function 'setOscFreq' expects (const, const) as arguments"),
    ('setOscFreq(0, "a")', LUNDEC, "function 'setOscFreq' expects (const, const) as arguments"),
    ('setOscFreq(".5", 1e6)', LUNDEC, "function 'setOscFreq' expects (const, const) as arguments"),
    ('configFreqSweep(0, "a", 1)', LUNDEC, "function 'configFreqSweep' expects (const, const, const) as arguments"),
    ("configFreqSweep(0, 1e6, w)", LUNDEC, "function 'configFreqSweep' expects (const, const, const) as arguments"),
    ('setSweepStep("a", 1)', LUNDEC, "function 'setSweepStep' expects (const, var) as arguments"),
    ("setSweepStep(0, 1e12)", LUNDEC, "invalid value for argument 1 of function setSweepStep"),
    ('setPRNGRange("x", 10)', LUNDEB,
     "setPRNGRange expects two const arguments (lower, upper) in range 0...65534, lower < upper"),
    ("setPRNGRange(0, 1e12)", LUNDEB,
     "setPRNGRange expects two const arguments (lower, upper) in range 0...65534, lower < upper"),
    # Built-ins that name no message of their own for such a value.
    ("wait(1e12)", MELKA, "value 1e+12 is out of range for 32 bits"),
    ('playZero("a")', MELKA, "invalid value for argument 0 of function playZero"),
    ("setUserReg(1e12, 1)", MELKA, "value 1e+12 is out of range for 32 bits"),
    ("playWave(w, 1e12)", MELKA, "value 1e+12 is out of range for 32 bits"),
    ("startQA(-1e12)", MELKD, "value -1e+12 is out of range for 32 bits"),
])
def test_unconverted_argument_is_the_builtins_error_and_evaluation_goes_on(compile_ordo, call, device, message):
    program = f"wave w = ones(32);\n{call};\nwait(-1);\n"
    with pytest.raises(RuntimeError) as error:
        compile_for(compile_ordo, program, device)
    assert str(error.value) == f"Compilation failed: Compiler Error (line: 2): {message}\n{LATER}"


@pytest.mark.parametrize("numeric, plain, device", [
    ('setPRNGRange("5", 10);', "setPRNGRange(5, 10);", LUNDEB),
    ('setOscFreq("2", "100e6");', "setOscFreq(2, 100e6);", LUNDEC),
    ('configFreqSweep("1", " 1e6", "-2.5e3");', "configFreqSweep(1, 1e6, -2.5e3);", LUNDEC),
    ('var k = setSweepStep("3", 7);', "var k = setSweepStep(3, 7);", LUNDEC),
    ('executeTableEntry(5, "12");', "executeTableEntry(5, 12);", LUNDEB),
])
def test_numeric_strings_are_numbers(compile_ordo, numeric, plain, device):
    assert body_words(compile_ordo, numeric, device) == body_words(compile_ordo, plain, device)


def test_setprngrange_takes_the_lower_bound_of_a_numeric_string(compile_ordo):
    # addi r, R0, 5 and st r, 117 first: the lower bound, then the count 6.
    words = body_words(compile_ordo, 'setPRNGRange("5", 10);', LUNDEB)
    assert words[:2] == body_words(compile_ordo, "setPRNGRange(5, 5);", LUNDEB)[:2]
    assert words != body_words(compile_ordo, "setPRNGRange(0, 10);", LUNDEB)


def test_decimal_literals_beyond_31_bits_are_read_whole(compile_ordo):
    _, extra = compile_for(compile_ordo, 'info("%1%", 3000000000);', MELKA)
    assert extra["messages"] == "Info: 3000000000\n"
    assert (body_words(compile_ordo, "wait(2147483648);", MELKD)
            == body_words(compile_ordo, "wait(2147483648.0);", MELKD))


@pytest.mark.parametrize("statement, message", [
    ("var v = w[1e12];", "the array index is out of the array range"),
    ("w[-1e12] = 0.5;", "the array index is out of the array range"),
    ("repeat (1e12) { wait(1); }", "value 1e+12 is out of range for 32 bits"),
    ("var v = 1; switch (v) { case 1e12: wait(1); case 1: wait(2); }",
     "case has to be a positive natural number, 1e+12 not valid"),
])
def test_statement_value_beyond_32_bits_is_its_error_and_evaluation_goes_on(compile_ordo, statement, message):
    with pytest.raises(RuntimeError) as error:
        compile_ordo(f"wave w = ones(32);\n{statement}\nwait(-1);\n", "MELKA")
    assert str(error.value) == f"Compilation failed: Compiler Error (line: 2): {message}\n{LATER}"
