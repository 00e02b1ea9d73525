"""What compile_ordo refuses before compiling, with the exception a user sees."""
import json
import math

import pytest

from elf_sections import Image

VESKA_RATE = {"samplerate": 2.4e9}


@pytest.mark.parametrize("devtype, kwargs, message", [
    # The keyword text as a whole: NaN is not JSON.
    ("VESKA8", {"samplerate": math.nan}, "Sequencer keyword arguments must be a valid JSON object."),
    ("MELKA", {"samplerate": math.inf}, "Sequencer keyword arguments must be a valid JSON object."),
    ("LUNDEC", {"sequencer": "both"}, "'sequencer' must be one of 'qa', 'sg', or 'auto'."),
    ("LUNDEC", {"sequencer": 1}, "'sequencer' must be one of 'qa', 'sg', or 'auto'."),
    ("LUNDEC", {"sequencer": None}, "'sequencer' must be one of 'qa', 'sg', or 'auto'."),
    ("LUNDEC", {"sequencer": "s g"}, "'sequencer' must be one of 'qa', 'sg', or 'auto'."),
    ("LUNDEC", {}, "Unsupported device or sequencer type (LUNDEC, sequencer: auto)."),
    ("lundec", {"sequencer": "AUTO"}, "Unsupported device or sequencer type (LUNDEC, sequencer: auto)."),
    ("FOO", {}, "Unsupported device or sequencer type (unknown, sequencer: auto)."),
    ("", {}, "Unsupported device or sequencer type (, sequencer: auto)."),
    ("VESKA8", {}, "'samplerate' is mandatory for VESKA."),
    ("VESKA4", {"samplerate": None}, "'samplerate' must be a floating point value."),
    ("VESKA8", {"samplerate": 2400000000}, "'samplerate' must be a floating point value."),
    ("VESKA8", {"samplerate": "2.4e9"}, "'samplerate' must be a floating point value."),
    # No clock runs at these rates.
    ("VESKA8", {"samplerate": 0.0}, "'samplerate' must be a floating point value."),
    ("VESKA8", {"samplerate": -0.0}, "'samplerate' must be a floating point value."),
    ("VESKA8", {"samplerate": -2.4e9}, "'samplerate' must be a floating point value."),
    ("VESKA8", {"samplerate": 5e-324}, "'samplerate' must be a floating point value."),
    ("LUNDEB4", {"samplerate": 2.0e9}, "'samplerate' is relevant for VESKA only."),
    ("MELKA", {"samplerate": 0}, "'samplerate' is relevant for VESKA only."),
    ("MELKA", {"filename": 1}, "'filename' must be a valid string."),
    ("MELKA", {"filename": None}, "'filename' must be a valid string."),
    ("MELKA", {"wavepath": ["a"]}, "'wavepath' must be a string."),
    ("MELKA", {"waveforms": ["a.csv"]}, "'waveforms' must be a string."),
    ("MELKA", {"waveforms": 3}, "'waveforms' must be a string."),
    # The first failing check wins, in the order of the checks.
    ("VESKA8", {"sequencer": "x", "samplerate": None}, "'sequencer' must be one of 'qa', 'sg', or 'auto'."),
    ("VESKA8", {"filename": 1}, "'samplerate' is mandatory for VESKA."),
    ("MELKA", {"filename": 1, "wavepath": 1, "waveforms": 1}, "'filename' must be a valid string."),
    ("MELKA", {"wavepath": 1, "waveforms": 1}, "'wavepath' must be a string."),
    # A NUL would cut a path or a name where it reaches the file system.
    ("MELKA", {"wavepath": "\x00"}, "'wavepath' must not contain a null character."),
    ("MELKA", {"wavepath": "/tmp/\x00/", "waveforms": None}, "'wavepath' must not contain a null character."),
    ("MELKA", {"waveforms": "a.csv;b\x00.csv"}, "'waveforms' must not contain a null character."),
    ("MELKA", {"filename": "out\x00put"}, "'filename' must not contain a null character."),
    ("MEL\x00KA", {}, "'devtype' must not contain a null character."),
])
def test_keyword_checks(compile_ordo, devtype, kwargs, message):
    with pytest.raises(RuntimeError) as error:
        compile_ordo("", devtype, **kwargs)
    assert str(error.value) == message


def test_unknown_device_option(compile_ordo):
    with pytest.raises(RuntimeError, match="XYZ"):
        compile_ordo("", "MELKA", "ME\nXYZ")
    # A long name is shortened, also where it would cut a character in two.
    for name, shown in (("X" * 10_000_000, "X" * 64), ("X" + "\u00e9" * 100, "X" + "\u00e9" * 31)):
        with pytest.raises(RuntimeError) as error:
            compile_ordo("", "MELKA", "ME\n" + name)
        assert str(error.value) == f"Unknown device option '{shown}...'."
    for options in ("ME\nXY\x00Z", ["ME", "XY\x00Z"]):
        with pytest.raises(RuntimeError) as error:
            compile_ordo("", "MELKA", options)
        assert str(error.value) == "'options' must not contain a null character."


def test_a_binary_literal_beyond_64_bits_is_an_error_at_its_line(compile_ordo):
    with pytest.raises(RuntimeError) as error:
        compile_ordo("var a = 1;\nvar b = 0b" + "1" * 65 + ";\n", "MELKA")
    assert str(error.value) == ("Compilation failed: Compiler Error (line: 2): binary literal 0b" + "1" * 62 +
                                "... is too long: it has more than 64 significant digits\n")


def test_a_nul_in_the_program_is_an_error_at_its_line(compile_ordo):
    with pytest.raises(RuntimeError) as error:
        compile_ordo("var a = 1;\nvar b = 2;\x00\nvar c = 3;\n", "MELKA")
    assert str(error.value) == "Compilation failed: Compiler Error (line: 2): Unexpected character\n"
    # Inside a comment it is skipped like any other byte.
    compile_ordo("var a = 1; // \x00\nvar c = 3;\n", "MELKA")


@pytest.mark.parametrize("args, kwargs", [
    ((b"const x = 1;", "MELKA"), {}),
    ((1, "MELKA"), {}),
    (("", b"MELKA"), {}),
    (("", None), {}),
    (("", "MELKA", "", -1), {}),
    (("", "MELKA", "", 1.0), {}),
    (("", "MELKA", "", 2 ** 64), {}),
    (("",), {}),
    ((), {}),
])
def test_arguments_of_the_wrong_type(compile_ordo, args, kwargs):
    with pytest.raises(TypeError, match="incompatible function arguments"):
        compile_ordo(*args, **kwargs)


def test_index_beyond_a_32_bit_int(compile_ordo):
    for index in (2 ** 31, 2 ** 64 - 1):
        with pytest.raises(RuntimeError) as error:
            compile_ordo("", "MELKA", index=index)
        assert str(error.value) == "'index' must be between 0 and 2147483647."


def test_options_must_be_text_or_texts(compile_ordo):
    with pytest.raises(TypeError, match="not iterable"):
        compile_ordo("", "MELKA", 5)
    with pytest.raises(RuntimeError, match="Unable to cast"):
        compile_ordo("", "MELKA", ["ME", 1])
    with pytest.raises(RuntimeError, match="Unable to cast"):
        compile_ordo("", "MELKA", [b"ME"])


def test_options_str_failure_propagates(compile_ordo):
    class Unprintable:
        def __str__(self):
            raise KeyError("no text")

    with pytest.raises(KeyError, match="no text"):
        compile_ordo("", "MELKA", Unprintable())


class _NoClass:
    @property
    def __class__(self):
        raise KeyError("no class")


class _FailingItems(dict):
    def items(self):
        raise LookupError("no items")


def _looped():
    looped = []
    looped.append(looped)
    return looped


# Keyword values that Python's json module cannot write fail as json.dumps
# fails on them, with its exception and message, also where the caller's
# own code raises.
@pytest.mark.parametrize("kwargs", [
    {"filename": object()},
    {"other": {1, 2}},
    {"other": [b"bytes"]},
    {"other": {(1,): 2}},
    {"other": _looped()},
    {"other": _NoClass()},
    {"other": _FailingItems(a=1)},
], ids=["object", "set", "bytes", "tuple key", "circular", "class fails", "items fail"])
def test_keyword_value_that_json_cannot_write(compile_ordo, kwargs):
    with pytest.raises(Exception) as expected:
        json.dumps(kwargs)
    with pytest.raises(Exception) as error:
        compile_ordo("", "MELKA", **kwargs)
    assert (type(error.value), str(error.value)) == (type(expected.value), str(expected.value))


class _Text(str):
    pass


class _Float(float):
    pass


class _Int(int):
    pass


def _outcome(compile_ordo, devtype, kwargs):
    try:
        elf, extra = compile_ordo("wait(1);", devtype, **kwargs)
    except RuntimeError as error:
        return str(error)
    return Image(elf).data(".arguments"), extra


# Plain keyword values are written to the compile directly; subclasses take
# Python's json module. Both ways must read alike.
@pytest.mark.parametrize("devtype, key, value, twin", [
    ("MELKA", "filename", "a\"b\\c\x01\x1f\x7f\u00e9\U0001F600/d\n", _Text),
    ("MELKA", "filename", "", _Text),
    ("MELKA", "wavepath", "\ud800", _Text),
    ("LUNDEC", "sequencer", "Qa", _Text),
    ("VESKA8", "samplerate", 2.4e9, _Float),
    ("VESKA8", "samplerate", 1e300, _Float),
    ("VESKA8", "samplerate", 2.5e-308, _Float),
    ("VESKA8", "samplerate", 2**70, _Int),
    ("VESKA8", "samplerate", 2**62, _Int),
    ("MELKA", "samplerate", -2**63, _Int),
    ("MELKA", "samplerate", 2**64, _Int),
])
def test_plain_keyword_values_read_as_through_json(compile_ordo, devtype, key, value, twin):
    direct = _outcome(compile_ordo, devtype, {key: value, "other": None})
    through_json = _outcome(compile_ordo, devtype, {key: twin(value), "other": [None]})
    assert direct == through_json
