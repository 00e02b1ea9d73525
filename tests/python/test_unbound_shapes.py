"""A value computed from a parameter whose function is never called has no
value yet, but it keeps its kind: a math function of it is a number, a
waveform function's result a wave, a play's parameter wave takes a channel.
So a definition never called refuses, with a parameter where a literal
stood, what the count, kinds, device, channels, rates and named waves decide
as it does with the literal; only what the parameter's value decides waits
for a call."""
import re

import pytest

from elf_sections import Image
from program_words import LUNDEA, LUNDEB, LUNDEC, MELKA, MELKD, VESKA, compile_for
from test_unbound_parameters import BUILTINS

SETUP = "wave w = ones(128);\nwave u = ramp(128, 0, 1);\n"
DEVICES = [MELKA, MELKD, VESKA, LUNDEA, LUNDEB, LUNDEC]


def outcome(compile_ordo, program, device):
    """The report's lines without their line numbers, and the image's
    sections but the source."""
    try:
        elf, extra = compile_for(compile_ordo, program, device)
    except RuntimeError as error:
        report, sections = str(error).replace("Compilation failed: ", ""), None
    else:
        report = extra["messages"]
        sections = {s.name: s.data() for s in Image(elf).sections if s.name not in {".c", ".linenr", ".asm"}}
    return [re.sub(r" \(line: \d+\)", "", line) for line in report.splitlines() if line], sections


def definition(parameters, body):
    return SETUP + f"void f({parameters}) {{\n  {body}\n}}\nwait(1);\n"


def with_literal(body, literals):
    for name, literal in literals.items():
        body = re.sub(rf"\b{name}\b", literal, body)
    return body


def errors(report):
    return [line for line in report if not line.startswith("Warning")]


def assert_as_with_literals(compile_ordo, device, parameters, literals, body, refused=True):
    """The same errors and image; a warning about a literal's value is the
    call's to give."""
    expected = outcome(compile_ordo, definition(parameters, with_literal(body, literals)), device)
    assert expected[1] is None or not refused, "the literal form is refused"
    got = outcome(compile_ordo, definition(parameters, body), device)
    assert errors(got[0]) == errors(expected[0])
    assert set(got[0]) <= set(expected[0])
    assert got[1] == expected[1]


# Bodies that no value of p or x mends; the literal form has 64 for p and the
# wave w for x.
BODIES = [
    (LUNDEA, "const p", "playWave(ones(p));"),
    (MELKA, "const p", "setUserReg(1, 2, sqrt(p));"),
    (MELKA, "const p", "nosuchfn(sqrt(p));"),
    (MELKA, "const p", "nosuchfn(ones(p));"),
    (MELKA, "const p", "wave t = ones(p);\n  wait(t);"),
    (MELKA, "const p", "cvar c = ones(p);"),
    (MELKA, "const p", "cvar c = ones(p) + 1;"),
    (MELKA, "const p", "cvar c = w * sqrt(p);\n  setUserReg(1, c);"),
    (MELKA, "const p", "cvar c = sqrt(p);\n  wave t = c;"),
    (MELKA, "const p", "cvar c = sqrt(p) + 1;\n  setUserReg(c);"),
    (MELKA, "const p", "playWave(sine(p));"),
    (MELKA, "const p", "playWave(ones(p, 2));"),
    (MELKA, "const p", 'playWave(gauss(p, "a", 3, 4));'),
    (MELKA, "const p", "playWave(scale(p, w));"),
    (MELKA, "const p", "playWave(join(ones(p), 2));"),
    (MELKA, "const p", "playWave(interleave(p, w));"),
    (MELKA, "const p", "var r = pow(p, 2, 3);"),
    (MELKA, "const p", "var r = max(p, w);"),
    (MELKA, "const p", "var r = sqrt(ones(p));"),
    (MELKA, "const p", "setUserReg(1, ones(max(p, 3)));"),
    (MELKA, "wave x", 'playWave(x, "nosuch");'),
    (MELKA, "wave x", "playWave(x, x, x);"),
    (LUNDEB, "wave x", "playWave(x, x, x);"),
    (MELKA, "wave x", "playAuxWave(x, w, w, w, w);"),
    (MELKA, "wave x", "assignWaveIndex(x, x, x, 5);"),
    (MELKA, "wave x", "playAuxWave(x, 1);"),
    (MELKA, "wave x", "playDIOWave(x);"),
    (MELKA, "wave x", "playWave(1, 2, x, 3, w);"),
    (MELKA, "wave x", "playWave(1, x, 1, 1, w);"),
]

LITERALS = {"p": "64", "x": "w"}


@pytest.mark.parametrize("device, parameters, body", BODIES, ids=[f"{d[0]}-{b}" for d, _, b in BODIES])
def test_a_definition_never_called_refuses_with_a_parameter_what_it_refuses_with_a_literal(
        compile_ordo, device, parameters, body):
    assert_as_with_literals(compile_ordo, device, parameters, LITERALS, body)


# The same through a helper's return, whose own definition is checked as any.
HELPED = [
    ("const f2(const n) {\n  return ones(n);\n}\n", "wait(f2(p));"),
    ("wave f2(const n) {\n  return ones(n);\n}\n", "cvar c = f2(p);"),
    ("wave f2(const n) {\n  return ones(n) + w;\n}\n", "setUserReg(1, f2(p));"),
    ("const f2(const n) {\n  return sqrt(n);\n}\n", "setUserReg(1, 2, f2(p));"),
    ("const f2(const n) {\n  cvar c = sqrt(n);\n  return c;\n}\n", "playWave(f2(p));"),
]


@pytest.mark.parametrize("helper, body", HELPED, ids=[h.split("{")[0] + b for h, b in HELPED])
def test_a_value_through_a_helper_keeps_its_kind(compile_ordo, helper, body):
    def program(text):
        return SETUP + helper + f"void f(const p) {{\n  {text}\n}}\nwait(1);\n"

    expected = outcome(compile_ordo, program(with_literal(body, LITERALS)), MELKA)
    assert expected[1] is None
    got = outcome(compile_ordo, program(body), MELKA)
    assert errors(got[0]) == errors(expected[0]) and set(got[0]) <= set(expected[0])


def registered(name):
    return name[0].islower() and "(" not in name and "=" not in name


# Every built-in of the tables given a wave made from a parameter: the
# device refuses it as it refuses the literal form.
BUILTIN_NAMES = sorted({name for _, name, _ in BUILTINS if registered(name)})


@pytest.mark.parametrize("device", DEVICES, ids=[d[0] for d in DEVICES])
def test_a_device_refuses_a_built_in_given_a_value_from_a_parameter(compile_ordo, device):
    refused = 0
    for name in BUILTIN_NAMES:
        refusals = []
        for argument in ("ones(p)", "ones(64)", "sqrt(p)", "sqrt(64)"):
            report = outcome(compile_ordo, definition("const p", f"{name}({argument});"), device)[0]
            refusals.append([line for line in report if "not supported on" in line])
        assert refusals[0] == refusals[1] and refusals[2] == refusals[3], name
        refused += bool(refusals[1])
    assert refused


# Every play form with a parameter wave first, in the middle and last: an
# unknown wave, too many channels and a refused rate are found as with the
# wave itself. (device, name, before the waves, after them, channels)
PLAYS = [
    (MELKA, "playWave", "", "", 2),
    (MELKA, "playWaveNow", "", "", 2),
    (MELKA, "playWaveIndexed", "", ", 0, 32", 2),
    (MELKA, "playWaveIndexedNow", "", ", 0, 32", 2),
    (MELKA, "playAuxWave", "", "", 4),
    (MELKA, "playAuxWaveIndexed", "", ", 0, 32", 4),
    (MELKA, "playDIOWave", "", ", 2", 2),
    (MELKA, "assignWaveIndex", "", ", 5", 2),
    (VESKA, "prefetch", "", "", 2),
    (VESKA, "playWaveDigTrigger", "1, ", "", 2),
    (VESKA, "setWaveDIO", "1, ", "", 2),
]


def play_lists(channels):
    """Wave lists with x first, in the middle and last: one naming no wave,
    and one with a wave more than the channels."""
    unknown = ["x", '"nosuch"'] + ["u"] * (channels - 2)
    yield unknown
    yield unknown[::-1]
    if channels > 2:
        yield ["u", "x", '"nosuch"', "u"]
    for place in range(channels + 1):
        yield ["w"] * place + ["x"] + ["w"] * (channels - place)


@pytest.mark.parametrize("device, name, head, tail, channels", PLAYS, ids=[p[1] for p in PLAYS])
def test_a_play_list_is_read_whole_wherever_a_parameter_wave_stands(compile_ordo, device, name, head, tail,
                                                                   channels):
    for waves in play_lists(channels):
        assert_as_with_literals(compile_ordo, device, "wave x", {"x": "w"},
                                f"{name}({head}{', '.join(waves)}{tail});")


def test_a_play_with_parameter_waves_alone_checks_its_rate(compile_ordo):
    for body in ("playAuxWave(x, 1);", "playAuxWave(x, x, 3);", "playDIOWave(x);", "playDIOWave(x, x, 1);",
                 "playAuxWaveIndexed(x, 0, 32, 4);"):
        assert_as_with_literals(compile_ordo, MELKA, "wave x", {"x": "w"}, body)


# One call of every waveform function that it accepts.
WAVEFORMS = [
    ("zeros", ["64"]), ("ones", ["64"]), ("sine", ["64", "1", "0", "2"]), ("cosine", ["64", "1", "0", "2"]),
    ("sinc", ["64", "1", "32", "10"]), ("ramp", ["64", "0", "1"]), ("sawtooth", ["64", "1", "0", "2"]),
    ("triangle", ["64", "1", "0", "2"]), ("gauss", ["64", "1", "32", "8"]), ("drag", ["64", "1", "32", "8"]),
    ("blackman", ["64", "1", "0.16"]), ("hamming", ["64", "1"]), ("hann", ["64", "1"]), ("rect", ["64", "0.5"]),
    ("chirp", ["64", "1", "0.01", "0.1"]), ("mask", ["64", "1"]), ("marker", ["64", "1"]),
    ("rand", ["64", "1", "0", "0.1"]), ("randomGauss", ["64", "1", "0", "0.1"]), ("randomUniform", ["64", "1"]),
    ("lfsrGaloisMarker", ["64", "1", "8", "1"]), ("rrc", ["64", "1", "0.5", "32", "8"]),
    ("vect", ["0.1", "0.2", "0.3", "0.4"]), ("placeholder", ["64"]), ("join", ["w", "u"]), ("add", ["w", "u"]),
    ("interleave", ["w", "u"]), ("scale", ["w", "0.5"]), ("multiply", ["w", "u"]), ("cut", ["w", "0", "31"]),
    ("flip", ["w"]), ("filter", ["w", "w", "w"]), ("circshift", ["w", "3"]),
]


def misread(arguments, place):
    """The arguments with what the function does not read at `place`."""
    wrong = list(arguments)
    wrong[place] = "1" if arguments[place] in ("w", "u") else '"x"'
    return wrong


def waveform_cases():
    for name, arguments in WAVEFORMS:
        for place in range(len(arguments)):
            yield name, misread(arguments, place), place
        yield name, arguments + ["1"], None


WAVEFORM_CASES = list(waveform_cases())


def test_the_waveform_calls_are_accepted(compile_ordo):
    for name, arguments in WAVEFORMS:
        program = SETUP + f"playWave({name}({', '.join(arguments)}));\n"
        assert not errors(outcome(compile_ordo, program, MELKA)[0]), name


@pytest.mark.parametrize("name, arguments, misplaced", WAVEFORM_CASES,
                         ids=[f"{n}({', '.join(a)})" for n, a, _ in WAVEFORM_CASES])
def test_a_waveform_function_checks_its_count_and_kinds_before_a_parameters_value(compile_ordo, name, arguments,
                                                                                  misplaced):
    for place, literal in enumerate(arguments):
        if place == misplaced or literal == '"x"':
            continue
        # Whether interleave's last number is a length or a misplaced wave
        # is its value's to tell.
        if name == "interleave" and place == len(arguments) - 1 and literal not in ("w", "u"):
            continue
        kind = "wave" if literal in ("w", "u") else "const"
        written = [("x" if kind == "wave" else "p") if i == place else a for i, a in enumerate(arguments)]
        literals = {"x": literal} if kind == "wave" else {"p": literal}
        body = f"playWave({name}({', '.join(written)}));"
        assert_as_with_literals(compile_ordo, MELKA, f"{kind} {'x' if kind == 'wave' else 'p'}", literals, body,
                                refused=False)


# Every built-in of the tables given one argument more, a wave or a number
# made from a parameter: where the call without it is accepted, the count,
# kinds and channels refuse it as they refuse the literal form. The Tandem
# built-ins pass their second value on as a number, which a wave's name may
# read as: that is the value's to decide.
EXTENDED = [(device, name, arguments, extra) for device, name, arguments in BUILTINS if registered(name)
            for extra in ("ones(p)", "sqrt(p)")]
PASSES_VALUES_ON = {"getTandemData", "playWaveTandem", "executeTableEntry"}


@pytest.mark.parametrize("device, name, arguments, extra", EXTENDED,
                         ids=[f"{d[0]}-{n}({', '.join(a + [e])})" for d, n, a, e in EXTENDED])
def test_a_built_in_given_an_argument_more_from_a_parameter(compile_ordo, device, name, arguments, extra):
    body = f"{name}({', '.join(arguments + [extra])});"
    literal = outcome(compile_ordo, definition("const p", with_literal(body, LITERALS)), device)
    got = outcome(compile_ordo, definition("const p", body), device)
    # Never a refusal the literal form does not make, if perhaps another
    # where its own value refuses it first.
    assert not errors(got[0]) or errors(literal[0])
    accepted = not errors(outcome(compile_ordo, definition("const p", f"{name}({', '.join(arguments)});"),
                                  device)[0])
    if accepted:
        assert set(got[0]) <= set(literal[0])
        if not (name in PASSES_VALUES_ON and extra == "ones(p)"):
            assert errors(got[0]) == errors(literal[0])
            assert got[1] == literal[1]
