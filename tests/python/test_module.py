import re

import _ordo_compiler


def test_module_attributes():
    assert _ordo_compiler.__doc__ == "Orvenna Quillet Ordo Compiler."
    assert re.fullmatch(r"\d+\.\d+\.\d+", _ordo_compiler.__version__)
    assert re.fullmatch(r"[0-9a-f]{40}", _ordo_compiler.__commit_hash__)
    public = [name for name in dir(_ordo_compiler) if not name.startswith("_")]
    assert public == ["compile_ordo"]


def test_signature_and_docstring():
    doc = _ordo_compiler.compile_ordo.__doc__
    first = doc.splitlines()[0]
    assert first == ("compile_ordo(code: str, devtype: str, options: object = '', "
                     "index: int = 0, **kwargs) -> tuple")
    for word in ("code", "devtype", "options", "index", "samplerate", "sequencer",
                 "wavepath", "waveforms", "filename", "no connection"):
        assert word in doc
