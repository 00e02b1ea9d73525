"""A parameter holds no value while its function's definition is checked,
but its kind is known: what the count and kinds of a call refuse is said at
the definition, and every check its value decides is made by the call, with
the bound value; whatever depends on such a call waits for it too. Each
built-in and waveform function is called directly and through parameters of
every kind; the called form gives the direct call's messages in their order
(apart from lines) and image, and a definition never called gives no message
that the direct call does not give."""
import re

import pytest

from elf_sections import Image
from program_words import LUNDEA, LUNDEB, LUNDEC, MELKA, MELKD, VESKA, compile_for

SETUP = "wave w = ones(64);\nwave u = ramp(64, 0, 1);\nvar v = 3;\n"
# The source and the line table are the only sections that name lines.
LINE_SECTIONS = {".c", ".linenr", ".asm"}

BUILTINS = [
    (MELKA, "setDIO", ["5"]),
    (MELKA, "setDIO", ["v"]),
    (VESKA, "getFeedback", ["TANDEM_DATA_RAW", "5"]),
    (VESKA, "getFeedback", ["1e12"]),
    (VESKA, "getTandemData", ["TANDEM_DATA_RAW"]),
    (MELKA, "setID", ["5"]),
    (MELKA, "setSeqIndex", ["1"]),
    (MELKA, "setReadoutRegisterAddress", ["1"]),
    (MELKA, "assignWaveIndex", ["w", "5"]),
    (MELKA, "assignWaveIndex", ["w", "5", '"x"']),
    (MELKA, "assignWaveIndex", ["w", "-1"]),
    (MELKA, "assignWaveIndex", ["w", "5", '"1x"']),
    (MELKA, "assignWaveIndex", ["1", "w", "2", "u", "7"]),
    (VESKA, "prefetch", ["w"]),
    (MELKA, "playWave", ["1", "w"]),
    (MELKA, "playWave", ["3", "w"]),
    (MELKA, "playWave", ["w", "u"]),
    (MELKA, "playWave", ["w", "2"]),
    (MELKA, "playWave", ["w", "1e12"]),
    (MELKA, "playWave", ['"nowave"']),
    (MELKA, "playWaveNow", ["w"]),
    (MELKA, "playWaveIndexed", ["w", "16", "32"]),
    (MELKA, "playWaveIndexed", ["w", "48", "32"]),
    (MELKA, "playWaveIndexedNow", ["w", "0", "32"]),
    (MELKA, "playAuxWave", ["w"]),
    (MELKA, "playAuxWave", ["w", "7"]),
    (MELKA, "playAuxWave", ["w", "2"]),
    (MELKA, "playAuxWave", ["w", "-2147483648"]),
    (MELKD, "playAuxWaveIndexed", ["w", "0", "32", "7"]),
    (MELKA, "playAuxWaveIndexed", ["w", "0", "32", "2"]),
    (MELKA, "playDIOWave", ["w", "7"]),
    (MELKA, "playDIOWave", ["w", "-1"]),
    (VESKA, "playWaveTandem", ["TANDEM_DATA_RAW"]),
    (VESKA, "playWaveDigTrigger", ["1", "w"]),
    (VESKA, "playWaveDigTrigger", ["3", "w"]),
    (MELKA, "playZero", ["64", "2"]),
    (MELKA, "playZero", ["1e6"]),
    (MELKA, "playZero", ["8"]),
    (VESKA, "playHold", ["64", "4", "5"]),
    (MELKA, "wait", ["100"]),
    (MELKA, "wait", ["-1"]),
    (MELKA, "wait", ["v"]),
    (MELKA, "waitTrigger", ["4", "4"]),
    (MELKA, "waitAnaTrigger", ["3", "1"]),
    (MELKA, "waitDigTrigger", ["1", "1"]),
    (VESKA, "waitDigTrigger", ["3"]),
    (VESKA, "waitCntTrigger", ["2"]),
    (MELKA, "waitDemodOscPhase", ["4"]),
    (MELKA, "waitOscPhaseOfDemod", ["9"]),
    (VESKA, "waitSineOscPhase", ["3"]),
    (VESKA, "resetOscPhase", ["1"]),
    (VESKA, "resetOscPhase", ["64"]),
    (VESKA, "setSinePhase", ["1", "90"]),
    (VESKA, "setSinePhase", ["2", "90"]),
    (VESKA, "incrementSinePhase", ["1", "90"]),
    (MELKA, "waitDemodSample", ["0"]),
    (MELKA, "setTrigger", ["1"]),
    (MELKA, "getAnaTrigger", ["1"]),
    (MELKA, "getDigTrigger", ["3"]),
    (MELKA, "setInt", ['"sigouts/0/on"', "1"]),
    (MELKA, "setInt", ['"sigouts/0/nonode"', "1"]),
    (MELKA, "setInt", ['"sigouts/0/on"', "v"]),
    (MELKA, "setDouble", ['"oscs/0/freq"', "10e6"]),
    (MELKA, "randomSeed", ["5"]),
    (MELKA, "generate", ['"sine"', "64", "0", "1"]),
    (MELKA, "generate", ['"nope"', "64"]),
    (MELKA, "generate", ['"sine"', "-64", "0", "1"]),
    (MELKA, "setUserReg", ["16", "v"]),
    (MELKA, "getUserReg", ["1"]),
    (MELKA, "getUser", ["16"]),
    (MELKA, "getSweeperLength", ["2"]),
    (MELKA, "setRate", ["14"]),
    (VESKA, "setPrecompClear", ["1"]),
    (VESKA, "setWaveDIO", ["1", "w", "u"]),
    (VESKA, "setWaveDIO", ["99999", "w", "u"]),
    (MELKA, "at", ["100"]),
    (MELKA, "error", ['"v=%1%"', "3"]),
    (MELKA, "info", ['"v=%1% %2%"', "3", '"x"']),
    (MELKA, "info", ['"v=%1%"', "3", '"x"']),
    (MELKA, "info", ['"v=%1% %2%"', "3"]),
    (MELKA, "info", ['"v=%1% %2"', "3"]),
    (MELKA, "info", ['"v=%d"', "1e30"]),
    (MELKA, "lock", ["w"]),
    (MELKA, "lock", ['"w"']),
    (MELKA, "unlock", ["w"]),
    (VESKA, "getCnt", ["2"]),
    (MELKD, "startQAResult", ["1", "2"]),
    (MELKD, "startQAResult", ["1", "-1e12"]),
    (MELKD, "startQAMonitor", ["-1"]),
    (MELKD, "startQA", ["1", "2"]),
    (LUNDEA, "startQA", ["1", "2", "1", "0", "1"]),
    (LUNDEB, "executeTableEntry", ["5", "12"]),
    (LUNDEB, "executeTableEntry", ["1e20"]),
    (LUNDEB, "setPRNGSeed", ["1234"]),
    (LUNDEB, "setPRNGRange", ["5", "10"]),
    (LUNDEB, "setPRNGRange", ["10", "5"]),
    (LUNDEC, "configFreqSweep", ["1", "1e6", "-2.5e3"]),
    (LUNDEC, "configFreqSweep", ["9", "1e6", "-2.5e3"]),
    (LUNDEC, "setSweepStep", ["3", "7"]),
    (LUNDEC, "setSweepStep", ["3", "v"]),
    (LUNDEC, "setOscFreq", ["2", "100e6"]),
    (LUNDEC, "setOscFreq", ["9", "100e6"]),
    (LUNDEC, "sin", ["0.5"]),
    (LUNDEC, "sqrt", ["-1"]),
    (VESKA, "waitTimestamp", ["1"]),
    (MELKA, "setRate", ["v"]),
    (MELKA, "playZero", ["64", "v"]),
    (MELKA, "setTrigger", ["-1"]),
    (MELKA, "setDIO", ["1e12"]),
    (MELKA, "at", ["-5"]),
    (LUNDEB, "executeTableEntry", ["5", "v"]),
    (LUNDEB, "setPRNGSeed", ["0.5"]),
    (MELKA, "setDouble", ['"oscs/0/freq"', "1e300"]),
    (MELKA, "setInt", ['"sigouts/0/on"', "1e10"]),
    (MELKA, "setInt", ['"sigouts/0/on"', '"x"']),
    (MELKA, "setUserReg", ["1", "1e12"]),
    (MELKA, "randomSeed", ["-1"]),
    (MELKA, "randomSeed", ["1e12"]),
    (MELKA, "playWave", ["1", "w", "1", "u"]),
    (MELKA, "playWave", ["1", "2", "w"]),
    (MELKA, "playWaveIndexed", ["w", "v", "32"]),
    (MELKA, "playWaveIndexed", ["w", "0", "0"]),
    (MELKA, "playWaveIndexed", ["w", "-1", "32"]),
    (MELKA, "playAuxWave", ["1", "w", "2", "u"]),
    (MELKA, "playDIOWave", ["w", "u", "7"]),
    (VESKA, "setWaveDIO", ["1", "w", "u", "-1"]),
    (MELKA, "assignWaveIndex", ["w", "16000"]),
    (MELKA, "assignWaveIndex", ["w", "5", '""']),
    (MELKA, "info", ['"%s"', '"x"']),
    (LUNDEC, "setOscFreq", ["2", "-1e12"]),
    (LUNDEC, "setSweepStep", ["1e12", "1"]),
    (LUNDEA, "startQA", ["1e12"]),
    (LUNDEA, "startQA", ["1", "1", "0", "99"]),
    (MELKD, "startQA", ["1", "1", "1", "300"]),
    (VESKA, "resetOscPhase", ["1", "2"]),
    (VESKA, "incrementSinePhase", ["2", "90"]),
    (MELKA, "pow", ["2", "0.5"]),
    (MELKA, "log", ["-1"]),
    (MELKA, "cvar r = asin({})", ["2"]),
    # Built-ins that give a value, used where only a value of their type fits.
    (MELKA, "var r = getUserReg({})", ["16"]),
    (MELKA, "var r = getDigTrigger({})", ["3"]),
    (MELKD, "var r = getAnaTrigger({})", ["2"]),
    (VESKA, "var r = getCnt({})", ["2"]),
    (MELKA, "var r = getSweeperLength({})", ["2"]),
    (VESKA, "var r = getFeedback({})", ["1e12"]),
    (LUNDEC, "var r = setSweepStep({})", ["9", "7"]),
    (LUNDEC, "cvar r = sqrt({})", ["-1"]),
    (MELKA, "wave r = generate({})", ['"nope"', "64"]),
    (MELKA, "wave r = cut({})", ["w", "40", "31"]),
    (MELKA, "ones", ["-4"]),
    (MELKA, "zeros", ["1e12"]),
    # No math function takes two arguments: the name is unknown, whatever the
    # values.
    (MELKA, "sin", ["0.5", "3"]),
    # The rows without arguments, and one given an argument anyway.
    (MELKA, "getDIO", []),
    (MELKA, "getDIO", ["1"]),
    (MELKA, "getDIOTriggered", []),
    (MELKA, "prefetchIndexed", ["w", "0", "32"]),
    (VESKA, "playWaveDIO", []),
    (MELKA, "waitWave", []),
    (MELKA, "waitDIOTrigger", []),
    (VESKA, "waitTandemTrigger", []),
    (MELKA, "getTrigger", ["3"]),
    (MELKA, "setUser", ["1", "5"]),
    (MELKA, "now", []),
    (MELKA, "sync", []),
    (MELKD, "waitQAResultTrigger", []),
    (MELKD, "getQAResult", []),
    (LUNDEB, "getPRNGValue", []),
    (VESKA, "resetRTLoggerTimestamp", []),
    (VESKA, "waitPlayQueueEmpty", []),
]

# Played, so that the wave reaches the image.
WAVEFORMS = [
    ("zeros", ["64"]), ("sine", ["64", "1", "0", "2"]), ("cosine", ["64", "1", "0", "2"]),
    ("sinc", ["64", "1", "32", "10"]), ("ramp", ["64", "0", "1"]), ("sawtooth", ["64", "1", "0", "2"]),
    ("triangle", ["64", "1", "0", "2"]), ("gauss", ["64", "1", "32", "8"]), ("drag", ["64", "1", "32", "8"]),
    ("blackman", ["64", "1", "0.16"]), ("hamming", ["64", "1"]), ("hann", ["64", "1"]), ("rect", ["64", "0.5"]),
    ("chirp", ["64", "1", "0.01", "0.1"]), ("marker", ["64", "1"]), ("mask", ["64", "1"]),
    ("rand", ["64", "1", "0", "0.1"]), ("randomUniform", ["64", "1"]), ("lfsrGaloisMarker", ["64", "0x8", "1", "0"]),
    ("rrc", ["64", "1", "0.5", "32", "8"]), ("vect", ["0.1", "0.2", "0.3", "0.4"]), ("join", ["w", "u"]),
    ("add", ["w", "u"]), ("interleave", ["w", "u"]), ("scale", ["w", "0.5"]), ("multiply", ["w", "u"]),
    ("cut", ["w", "0", "31"]), ("cut", ["w", "40", "31"]), ("flip", ["w"]), ("filter", ["w", "0.5", "0.5"]),
    ("circshift", ["w", "3"]), ("sine", ["0", "1", "0", "2"]), ("gauss", ["64", "32", "8"]),
    ("randomGauss", ["64", "1", "0", "0.1"]), ("placeholder", ["64"]), ("placeholder", ["64", "true"]),
    ("marker", ["64", "3"]), ("lfsrGaloisMarker", ["64", "0x8", "1", "-1"]), ("join", ["w", "u", "w"]),
    ("interleave", ["w", "u", "w"]), ("cut", ["w", "10", "5"]), ("rrc", ["64", "1", "2", "32", "8"]),
    ("chirp", ["64", "1", "1", "0.1"]), ("vect", ["2", "0.5"]), ("ramp", ["0", "0", "1"]), ("scale", ["w", "3"]),
    ("drag", ["64", "2", "32", "8"]),
]

CASES = BUILTINS + [(MELKA, f"playWave({name}({{}}))", args) for name, args in WAVEFORMS]


def render(template, arguments):
    joined = ", ".join(arguments)
    return template.format(joined) if "{}" in template else f"{template}({joined})"


def parameter_type(argument):
    if argument.startswith('"'):
        return "string"
    if argument in ("w", "u"):
        return "wave"
    if argument == "v":
        return "var"
    return "const"


def forms(template, arguments):
    """Per set of arguments passed through parameters (all of them, then each
    alone), with const arguments also through cvar parameters: the direct
    program, the one that calls the function, the one that only defines it,
    and whether a var is passed (its copy into the parameter is code of its
    own). The direct call stands on the line of the call in the body, whose
    line names the waves it makes."""
    positions = list(range(len(arguments)))
    subsets = [positions] + ([[p] for p in positions] if len(positions) > 1 else [])
    for subset in subsets:
        for through_cvar in (False, True):
            types = [parameter_type(arguments[p]) for p in subset]
            if through_cvar and "const" not in types:
                continue
            written = list(arguments)
            declarations = ""
            parameters = []
            for p in subset:
                kind = parameter_type(arguments[p])
                if kind == "const" and through_cvar:
                    # A cvar argument is written as a cvar in the direct call too.
                    kind = "cvar"
                    declarations += f"cvar c{p} = {arguments[p]};\n"
                    written[p] = f"c{p}"
                parameters.append(f"{kind} p{p}")
            body = [f"p{p}" if p in subset else a for p, a in enumerate(written)]
            head = SETUP + declarations
            definition = f"void f({', '.join(parameters)}) {{\n  {render(template, body)};\n}}\n"
            passed = ", ".join(written[p] for p in subset)
            label = f"{'cvar ' if through_cvar else ''}{subset}"
            yield (label, head + "\n  " + render(template, written) + ";\n",
                   head + definition + f"f({passed});\n", head + definition, "var" in types)


def outcome(compile_ordo, program, device):
    """The messages without their lines, and the sections of the image."""
    try:
        elf, extra = compile_for(compile_ordo, program, device)
    except RuntimeError as error:
        return re.sub(r" \(line: \d+\)", "", str(error)), None
    sections = {s.name: s.data() for s in Image(elf).sections if s.name not in LINE_SECTIONS}
    return re.sub(r" \(line: \d+\)", "", extra["messages"]), sections


def messages(text):
    return {line.replace("Compilation failed: ", "") for line in text.splitlines()} - {""}


@pytest.mark.parametrize("device, template, arguments", CASES,
                         ids=[f"{d[0]}-{render(t, a)}" for d, t, a in CASES])
def test_a_call_through_parameters_is_the_direct_call(compile_ordo, device, template, arguments):
    for label, direct, called, _, passes_var in forms(template, arguments):
        expected = outcome(compile_ordo, direct, device)
        got = outcome(compile_ordo, called, device)
        assert got[0] == expected[0], label
        if not passes_var:
            assert got[1] == expected[1], label


@pytest.mark.parametrize("device, template, arguments", CASES,
                         ids=[f"{d[0]}-{render(t, a)}" for d, t, a in CASES])
def test_a_definition_never_called_says_only_what_the_call_would(compile_ordo, device, template, arguments):
    for label, direct, _, uncalled, _ in forms(template, arguments):
        before = messages(outcome(compile_ordo, direct.split("\n  ")[0], device)[0])
        allowed = messages(outcome(compile_ordo, direct, device)[0])
        assert messages(outcome(compile_ordo, uncalled, device)[0]) - before <= allowed, label


@pytest.mark.parametrize("expression", ["100 / d", "100 % d", "-(100 / d) * -1", "(100 / d) % 7"])
def test_a_fold_with_an_unbound_operand_waits_for_the_call(compile_ordo, expression):
    program = f"void f(const d) {{\n  wait({expression});\n}}\nf(4);\n"
    inline = f"const d = 4;\n\n  wait({expression});\n"
    elf, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""
    assert Image(elf).data(".text") == Image(compile_ordo(inline, "MELKA")[0]).data(".text")


@pytest.mark.parametrize("statement", ["cvar x = 100 / d;", "cvar x = 100 % d;", "wave x = w / d;"])
def test_a_zero_bound_at_the_call_is_refused_at_the_call(compile_ordo, statement):
    program = f"wave w = ones(32);\nvoid f(const d) {{\n  {statement}\n}}\nf(2);\nf(0);\n"
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    assert str(error.value) == "Compilation failed: Compiler Error (line: 3): division by zero\n"


@pytest.mark.parametrize("expression", ["w / d", "w * d", "d * w", "w + d", "d - w"])
def test_a_wave_made_with_an_unbound_factor_is_the_calls(compile_ordo, expression):
    inline = f"wave w = ramp(32, 0, 0.5);\nconst d = 0.25;\n  playWave({expression});\n"
    program = f"wave w = ramp(32, 0, 0.5);\nvoid f(const d) {{\n  playWave({expression});\n}}\nf(0.25);\n"
    assert outcome(compile_ordo, program, MELKA) == outcome(compile_ordo, inline, MELKA)


def test_a_value_error_is_reported_at_the_outermost_call_that_wrote_it(compile_ordo):
    program = ("void g(const p) {\n  var r = getUserReg(p);\n}\n"
               "void h(const q) {\n  g(q);\n}\nh(1);\nh(1e12);\n")
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    assert str(error.value) == ("Compilation failed: Compiler Error (line: 8): "
                                "getUserReg register arguments must be in the range of 0 to 15\n")


@pytest.mark.parametrize("program, messages", [
    ("void f(const d) {\n  wait(100 / d);\n}\nf(4);\n", ""),
    ("void f(const d) {\n  wait(100 % d);\n}\nf(4);\n", ""),
    ("wave w = ones(128);\nvoid g(const p) {\n  playAuxWave(w, p);\n}\ng(7);\n", ""),
    ("wave w = ones(128);\nvoid g(const p) {\n  playAuxWaveIndexed(w, 0, 64, p);\n}\ng(7);\n", ""),
    ("wave w = ones(128);\nvoid g(const p) {\n  playDIOWave(w, p);\n}\ng(7);\n", ""),
    ("wave w = ones(128);\nvoid f(wave s) {\n  lock(s);\n  playWave(s);\n  unlock(s);\n}\nf(w);\n", ""),
    ('void f(string t) {\n  info(t, 3, "x");\n}\nf("v=%1% %2%");\n', "Info: v=3 x\n"),
    ('void f(string n) {\n  playWave(generate(n, 64, 0, 1));\n}\nf("sine");\n', ""),
    ('wave w = ones(128);\nvoid f(string n) {\n  assignWaveIndex(w, 5, n);\n}\nf("x");\n', ""),
    # The name is the call's to take, once.
    ('wave w = ones(128);\nvoid f(const i) {\n  assignWaveIndex(w, i, "x");\n}\nf(5);\n', ""),
    # What a call did with a stand-in index is taken back before the next.
    ("wave w = ones(128);\nwave u = ones(128);\nvoid f(const i) {\n  assignWaveIndex(w, i);\n"
     "  assignWaveIndex(u, 0);\n}\nf(5);\n", ""),
])
def test_helper_functions_that_failed_before_compile(compile_ordo, program, messages):
    assert compile_ordo(program, "MELKA")[1]["messages"] == messages


def ordered_messages(compile_ordo, program, device):
    """The messages in the order they were given, without their lines."""
    text = outcome(compile_ordo, program, device)[0]
    return [line.replace("Compilation failed: ", "") for line in text.splitlines() if line]


# A call's value used where a value of one kind fits, and where it does not.
NESTINGS = ["setUserReg(1, {})", "wait({})", "var t = {}"]
NESTED = [(device, nesting.format(render(name, ["{}"])), name, arguments)
          for device, name, arguments in BUILTINS if "{}" not in name for nesting in NESTINGS]


@pytest.mark.parametrize("device, template, inner, arguments", NESTED,
                         ids=[f"{d[0]}-{render(t, a)}" for d, t, _, a in NESTED])
def test_a_nested_call_through_parameters_gives_the_direct_messages_in_order(compile_ordo, device, template, inner,
                                                                            arguments):
    # The inner call's value has the kind of what it yields when it accepts
    # its values, so the definition judges the outer call by that kind, as the
    # direct program does where the inner call accepts its values; the call
    # of the function adds, in the direct program's order, what the values
    # decide.
    for (label, direct, called, uncalled, _), inner_form in zip(forms(template, arguments), forms(inner, arguments)):
        expected = ordered_messages(compile_ordo, direct, device)
        before = ordered_messages(compile_ordo, direct.split("\n  ")[0], device)
        definition = [m for m in ordered_messages(compile_ordo, uncalled, device) if m not in before]
        assert ordered_messages(compile_ordo, called, device) == definition + [
            m for m in expected if m not in definition], label
        if not any(m.startswith("Compiler Error") for m in ordered_messages(compile_ordo, inner_form[1], device)):
            errors = {m for m in expected if m.startswith("Compiler Error")}
            assert errors <= set(definition) <= set(expected), label


# Helpers that pass an unbound value on through their return, and a use of
# each: (the helpers, the use, the parameters, the values passed).
RETURNED = {
    "const": ("const id(const n) {\n  return n;\n}\n", "wait(100 / id(n));", "const n", "4"),
    "computed const": ("const id(const n) {\n  return n + 1;\n}\n", "wait(100 / (id(n) - 1));", "const n", "4"),
    "string": ("string id(string s) {\n  return s;\n}\n", "playWave(generate(id(s), 64, 0, 1));", "string s",
               '"sine"'),
    "wave": ("wave id(wave s) {\n  return s;\n}\n", "playWave(id(s));", "wave s", "w"),
    "wave named by a string": ("wave id(string s) {\n  return s;\n}\n", "playWave(id(s));", "string s", '"w"'),
    "generated wave": ("wave mk(const n) {\n  return ones(n);\n}\n", "playWave(join(mk(n), mk(n)));", "const n",
                       "32"),
    "random wave": ("wave mk(const n) {\n  return rand(n, 1, 0, 0.1);\n}\n", "playWave(mk(n));", "const n", "64"),
    "checked built-in": ("const id(const n) {\n  return n;\n}\n", "setPRNGSeed(id(n));", "const n", "1234"),
    "a warning's trace": ("const id(const n) {\n  return n;\n}\n", "wave t = ones(id(n));\n  playWave(t);",
                          "const n", "64"),
    "through two helpers": ("const id(const n) {\n  return n;\n}\nconst twice(const n) {\n  return id(id(n));\n}\n",
                            "wait(100 / twice(n));", "const n", "4"),
}


@pytest.mark.parametrize("form", RETURNED)
def test_an_unbound_value_stays_unknown_through_a_return(compile_ordo, form):
    """Called, the helpers give what the use gives on the value itself;
    never called, they add nothing to the program around them."""
    helpers, use, parameter, value = RETURNED[form]
    device = LUNDEB if "PRNG" in use else MELKA
    head = SETUP + helpers
    definition = f"void f({parameter}) {{\n  {use}\n}}\n"
    direct = head + f"{parameter} = {value};\n  {use}\n"
    assert outcome(compile_ordo, head + definition + f"f({value});\n", device) == outcome(compile_ordo, direct, device)
    assert outcome(compile_ordo, head + definition, device) == outcome(compile_ordo, head, device)


# Bodies whose count, kinds or names no value mends: with a parameter, never
# called, each says what the same body with a literal says.
SHAPES = [
    ("const p", "1", "nosuchfn(p);"),
    ("const p", "1", "plaWave(p);"),
    ("const p", "1", "setUserReg(p);"),
    ("const p", "1", "wait(p, 1, 2, 3);"),
    ("const p", "1", "setTrigger(p, 1, 2);"),
    ("const p", "1", 'setUserReg(p, "text");'),
    ("const p", "1", "playWave(p);"),
    ("const p", "1", "playWave(1, p);"),
    ("const p", "1", "setInt(p, 1);"),
    ("const p", "1", "lock(p);"),
    ("const p", "1", "generate(p, 64);"),
    ("const p", "1", "getUserReg(p, 1);"),
    ("const p", "1", "setUserReg(1, getDigTrigger(p, 2));"),
    ("const p", "1", "var x = sin(p, 3);"),
    ("const p", "1", "var v = 1;\n  wave x = sine(p, v);"),
    ("cvar p", "1", "playWaveIndexed(w, p, 32, 1, 2);"),
    ("string p", '"x"', "setUserReg(p, 1);"),
    ("string p", '"x"', "wait(p);"),
    ("string p", '"x"', 'info("%s", p, w);'),
    ("string p", '"x"', "playWave(1, p, w);"),
    ("wave p", "w", "setTrigger(p);"),
    ("wave p", "w", "playWave(p, 1, u);"),
    ("wave p", "w", "setDouble(p, 1);"),
    ("wave p", "w", "assignWaveIndex(p, w);"),
]


@pytest.mark.parametrize("parameter, literal, body", SHAPES, ids=[s[2] for s in SHAPES])
def test_a_definition_never_called_refuses_what_no_value_mends(compile_ordo, parameter, literal, body):
    with_parameter = SETUP + f"void f({parameter}) {{\n  {body}\n}}\n"
    written = re.sub(r"\bp\b", literal, body)
    with_literal = SETUP + f"void f({parameter}) {{\n  {written}\n}}\n"
    expected = outcome(compile_ordo, with_literal, MELKA)
    assert expected[1] is None
    assert outcome(compile_ordo, with_parameter, MELKA) == expected
