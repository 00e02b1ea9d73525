"""Values that do not convert to the number a built-in or a statement needs:
a text that is no number, or a value beyond 32 bits. Each is the built-in's
or the statement's own message at its line, never the conversion's text, and
the compile goes on, so that a later error is reported as well."""
import pytest

from program_words import LUNDEA, LUNDEB, LUNDEC, MELKA, MELKD, VESKA, body_words, compile_for

LATER = "Compiler Error (line: 3): wait expects a positive argument\n"


def compile_error(compile_ordo, program, device):
    with pytest.raises(RuntimeError) as error:
        compile_for(compile_ordo, program, device)
    return str(error.value)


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
    # The oscillator built-ins: a string that is no number, or a var, is the wrong type.
    ('setOscFreq("a", 1e6)', LUNDEC, "function 'setOscFreq' expects (const, const) as arguments"),
    ("var v = 1; setOscFreq(v, 1e6)", LUNDEC, "function 'setOscFreq' expects (const, const) as arguments"),
    ('setOscFreq(0, "a")', LUNDEC, "function 'setOscFreq' expects (const, const) as arguments"),
    ('setOscFreq(".5", 1e6)', LUNDEC, "function 'setOscFreq' expects (const, const) as arguments"),
    ('configFreqSweep(0, "a", 1)', LUNDEC, "function 'configFreqSweep' expects (const, const, const) as arguments"),
    ("configFreqSweep(0, 1e6, w)", LUNDEC, "function 'configFreqSweep' expects (const, const, const) as arguments"),
    ('setSweepStep("a", 1)', LUNDEC, "function 'setSweepStep' expects (const, var) as arguments"),
    ("setSweepStep(0, 1e12)", LUNDEC, "invalid value for argument 1 of function setSweepStep"),
    ('setSweepStep(0, "5")', LUNDEC, "function 'setSweepStep' expects (const, var) as arguments"),
    # An oscillator index beyond 32 bits is a number, and no oscillator.
    ("setOscFreq(1e12, 1e6)", LUNDEC, "invalid value for argument 0 of function setOscFreq"),
    ("setOscFreq(-1e12, 1e6)", LUNDEA, "invalid value for argument 0 of function setOscFreq"),
    ("configFreqSweep(1e12, 1e6, 1)", LUNDEC, "invalid value for argument 0 of function configFreqSweep"),
    ("configFreqSweep(-1e12, 1e6, 1)", LUNDEB, "invalid value for argument 0 of function configFreqSweep"),
    ("setSweepStep(1e12, 1)", LUNDEC, "invalid value for argument 0 of function setSweepStep"),
    ("setSweepStep(-1e12, 1)", LUNDEA, "invalid value for argument 0 of function setSweepStep"),
    # A selecting argument beyond 32 bits lies outside the range its built-in names.
    ("waitDigTrigger(1e12, 1)", MELKA, "'waitDigTrigger' index must be 1 or 2"),
    ("waitDigTrigger(-1e12, 0)", MELKD, "'waitDigTrigger' index must be 1 or 2"),
    ("waitDigTrigger(1e12)", LUNDEB, "'waitDigTrigger' index must be either 1 or 2"),
    ("waitDigTrigger(-1e12)", VESKA, "'waitDigTrigger' index must be either 1 or 2"),
    ("waitAnaTrigger(1e12, 1)", MELKA, "'waitAnaTrigger' index must be 1 or 2"),
    ("waitAnaTrigger(-1e12, 1)", MELKD, "'waitAnaTrigger' index must be 1 or 2"),
    ("waitSineOscPhase(1e12)", VESKA, "'waitSineOscPhase' index must be 1 or 2"),
    ("waitSineOscPhase(-1e12)", VESKA, "'waitSineOscPhase' index must be 1 or 2"),
    ("waitCntTrigger(1e12)", VESKA, "'waitCntTrigger' index must be either 0 or 1"),
    ("waitDemodOscPhase(-1e12)", MELKA, "'waitDemodOscPhase' index must be between 1 and 8"),
    ("waitDemodSample(1e12)", MELKA, "'waitDemodSample' index must be between 1 and 8"),
    ("var t = getDigTrigger(1e12)", MELKA, "'getDigTrigger' index must be 1 or 2"),
    ("var t = getDigTrigger(-1e12)", VESKA, "'getDigTrigger' index must be between 1 and 8"),
    ("var t = getAnaTrigger(1e12)", MELKD, "'getAnaTrigger' index must be 1 or 2"),
    ('playWaveDigTrigger(1e12, w)', VESKA, "'playWaveDigTrigger' index must be 1 or 2"),
    ("var r = getUserReg(1e12)", MELKA, "getUserReg register arguments must be in the range of 0 to 15"),
    ("var r = getUserReg(-1e12)", LUNDEB, "getUserReg register arguments must be in the range of 0 to 15"),
    ("setUserReg(1e12, 1)", MELKA, "setUserReg register must be in the range of 0 to 15"),
    ("setUserReg(-1e12, 1)", VESKA, "setUserReg register must be in the range of 0 to 15"),
    ("var c = getCnt(1e12)", VESKA, "getCnt counter argument must be either 0 or 1"),
    ("var s = getSweeperLength(-1e12)", MELKA, "getSweeperLength argument must be 1"),
    # startQA counts its arguments from 1: the masks, the result address and the trigger value.
    ("startQA(1e12)", LUNDEA, "invalid value for argument 1 of function startQA"),
    ("startQA(-1e12)", MELKD, "invalid value for argument 1 of function startQA"),
    ("startQA(1, -1e12)", LUNDEA, "invalid value for argument 2 of function startQA"),
    ("startQA(1, 0, 1e12)", MELKD, "invalid value for argument 3 of function startQA"),
    ("startQA(1, 1, 0, -1e12)", LUNDEA, "invalid value for argument 4 of function startQA"),
    ("startQA(1, 1, 0, 0, 1e12)", LUNDEA, "invalid value for argument 5 of function startQA"),
    ("resetOscPhase(1e12)", VESKA, "invalid resetOscPhase argument"),
    ("resetOscPhase(-1e12)", LUNDEB, "invalid resetOscPhase argument"),
    ("setSinePhase(1e12, 90)", VESKA, "setSinePhase expects a sine generator index of 0 or 1"),
    ("var d = getFeedback(1e12)", VESKA, "Invalid Feedback data_type provided"),
    ("playZero(1e12)", MELKA, "function 'playZero' expects argument 1 to be less than 131072"),
    ("playWaveIndexed(w, -1e12, 32)", MELKA, "playWaveIndexed offset is higher than the waveform length itself"),
    ("playWaveIndexed(w, 0, 1e12)", MELKD, "playWaveIndexed length is too long for the given offset"),
    ("assignWaveIndex(w, 1e12)", LUNDEB, "waveform index exceeds wavetable size"),
    # A rate number below the aux or DIO play's floor is a sample rate above its limit.
    ("playAuxWave(w, -1e12)", MELKA, "playAuxWave sample rate can not be greater than 14.0 MHz"),
    ("playAuxWaveIndexed(w, 0, 32, -1e12)", MELKD,
     "playAuxWaveIndexed sample rate can not be greater than 14.0 MHz"),
    ("playDIOWave(w, -1e12)", MELKA, "playDIOWave sample rate can not be greater than 450 MHz"),
    # Aux rates count from 2: one that counting takes beyond 32 bits is below the floor as well.
    ("playAuxWave(w, -2147483648)", MELKA, "playAuxWave sample rate can not be greater than 14.0 MHz"),
    ("playAuxWave(w, -2147483647)", MELKD, "playAuxWave sample rate can not be greater than 14.0 MHz"),
    ("playAuxWave(w, 2147483648.0)", MELKA, "playAuxWave sample rate can not be greater than 14.0 MHz"),
    ("playAuxWaveIndexed(w, 0, 32, -2147483648)", MELKD,
     "playAuxWaveIndexed sample rate can not be greater than 14.0 MHz"),
    ("playAuxWaveIndexed(w, 0, 32, 2147483648.0)", MELKA,
     "playAuxWaveIndexed sample rate can not be greater than 14.0 MHz"),
    ('setPRNGRange("x", 10)', LUNDEB,
     "setPRNGRange expects two const arguments (lower, upper) in range 0...65534, lower < upper"),
    ("setPRNGRange(0, 1e12)", LUNDEB,
     "setPRNGRange expects two const arguments (lower, upper) in range 0...65534, lower < upper"),
    # Built-ins that name no message of their own for such a value.
    ("wait(1e12)", MELKA, "value 1e+12 is out of range for 32 bits"),
    ('playZero("a")', MELKA, "invalid value for argument 0 of function playZero"),
    ("setUserReg(1, 1e12)", MELKA, "value 1e+12 is out of range for 32 bits"),
    ("playWave(w, 1e12)", MELKA, "value 1e+12 is out of range for 32 bits"),
    ("startQA(1, 1, 1e12)", LUNDEA, "value 1e+12 is out of range for 32 bits"),
    # Only the wave memory bounds a zero play, from above; a short one is lengthened.
    ("playZero(-1e12)", MELKA, "value -1e+12 is out of range for 32 bits"),
    ("playZero(1e12)", VESKA, "value 1e+12 is out of range for 32 bits"),
    # Slow rates are bounded by no message of their own.
    ("playAuxWave(w, 1e12)", MELKA, "value 1e+12 is out of range for 32 bits"),
    ("playWave(w, -1e12)", MELKA, "value -1e+12 is out of range for 32 bits"),
])
def test_unconverted_argument_is_the_builtins_error_and_evaluation_goes_on(compile_ordo, call, device, message):
    program = f"wave w = ones(32);\n{call};\nwait(-1);\n"
    assert (compile_error(compile_ordo, program, device)
            == f"Compilation failed: Compiler Error (line: 2): {message}\n{LATER}")


@pytest.mark.parametrize("call, message", [
    ("startQAMonitor(-1e12)", "invalid value for argument 1 of function startQAMonitor"),
    ("startQAResult(1, -1e12)", "invalid value for argument 2 of function startQAResult"),
    ("startQAResult(-1e12)", "invalid value for argument 1 of function startQAResult"),
    # No value is too large for them: beyond 32 bits above zero is message 5.
    ("startQAMonitor(1e12)", "value 1e+12 is out of range for 32 bits"),
])
def test_readout_starts_refuse_a_value_below_zero_beyond_32_bits_as_below_zero(compile_ordo, call, message):
    name = call.split("(")[0]
    assert compile_error(compile_ordo, f"wave w = ones(32);\n{call};\nwait(-1);\n", MELKD) == (
        f"Compilation failed: Warning (line: 2): function '{name}' is deprecated, please use 'startQA'\n"
        f"Compiler Error (line: 2): {message}\n{LATER}")


@pytest.mark.parametrize("call, device, message", [
    ("waitDigTrigger(k)", LUNDEB, "'waitDigTrigger' index must be either 1 or 2"),
    ("var r = getUserReg(k)", MELKA, "getUserReg register arguments must be in the range of 0 to 15"),
    ("startQA(1, 1, 0, k)", LUNDEA, "invalid value for argument 4 of function startQA"),
    ("setOscFreq(k, 1e6)", LUNDEC, "invalid value for argument 0 of function setOscFreq"),
])
def test_argument_beyond_32_bits_is_refused_where_the_caller_wrote_it(compile_ordo, call, device, message):
    # A value error names the argument: through a parameter, the call that passed it.
    program = f"void f(const k) {{\n  {call};\n}}\nf(1e12);\nwait(-1);\n"
    assert compile_error(compile_ordo, program, device) == (
        f"Compilation failed: Compiler Error (line: 4): {message}\n"
        "Compiler Error (line: 5): wait expects a positive argument\n")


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
