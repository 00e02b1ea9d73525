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


def thread_local_block_size(path):
    """The memory size of the shared object's thread-local segment (0 if it
    has none), read from its 64-bit little-endian ELF program headers."""
    import struct

    data = open(path, "rb").read()
    assert data[:4] == b"\x7fELF" and data[4] == 2 and data[5] == 1
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    for index in range(phnum):
        kind, = struct.unpack_from("<I", data, phoff + index * phentsize)
        if kind == 7:  # PT_TLS
            return struct.unpack_from("<Q", data, phoff + index * phentsize + 0x28)[0]
    return 0


def test_thread_local_block_fits_the_room_kept_for_loaded_libraries():
    # The C library keeps 512 bytes in every thread's fixed block for the
    # thread-local data of libraries loaded later; the module and the C++
    # runtime, Boost.Log and libelf it brings along must fit there together,
    # or every thread-local access of a compile goes through the dynamic
    # loader. The compiler's own per-thread state lies on the heap behind one
    # pointer (support/ThreadState.hpp).
    assert thread_local_block_size(_ordo_compiler.__file__) <= 448
