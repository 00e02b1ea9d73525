"""Target devices and the code words of a compiled program, shared by the built-in tests."""
import struct

from elf_sections import Image

MELKA = ("MELKA", {})
MELKD = ("MELKD", {})
VESKA = ("VESKA8", {"samplerate": 2.4e9})
LUNDEA = ("LUNDEC", {"sequencer": "qa"})
LUNDEB = ("LUNDEB4", {})
LUNDEC = ("LUNDEC", {"sequencer": "sg"})


def compile_for(compile_ordo, program, device):
    devtype, kwargs = device
    return compile_ordo(program, devtype, **kwargs)


def words(compile_ordo, program, device):
    elf, _ = compile_for(compile_ordo, program, device)
    data = Image(elf).data(".text")
    return list(struct.unpack(f"<{len(data) // 4}I", data))


def body_words(compile_ordo, program, device):
    """The words of the program's statements, between the frame every program gets."""
    frame = words(compile_ordo, "var x;", device)
    code = words(compile_ordo, program, device)
    head, tail = frame[:-3], frame[-3:]
    assert code[:len(head)] == head and code[-3:] == tail
    return code[len(head):-3]
