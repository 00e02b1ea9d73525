"""setInt and setDouble through compile_ordo: the instructions of a node write
and the nodes the image declares."""
import json

import pytest

from elf_sections import Image

MELKA = ("MELKA", "", 0, {})
VESKA_PARO_1 = ("VESKA8", "PARO", 1, {"samplerate": 2.4e9})
VESKA_1 = ("VESKA8", "", 1, {"samplerate": 2.4e9})


def compile_program(compile_ordo, program, device):
    devtype, options, index, kwargs = device
    return compile_ordo(program, devtype, options, index, **kwargs)


def words(image):
    data = image.data(".text")
    return " ".join(f"{int.from_bytes(data[i:i + 4], 'little'):08X}" for i in range(0, len(data), 4))


@pytest.mark.parametrize("program, device, code, section, nodes, options", [
    ('setInt("sigouts/0/on", 1);', MELKA,
     "41000001 F6100010 41001E00 F6100011 41000001 F6100012 5103F800 F6100014 F7000000",
     ".nodes", bytes.fromhex("00 1E 00 00 01 00 00 00"), None),
    ('setDouble("oscs/0/freq", 10e6);', MELKA,
     "41000C16 51116C16 F6100017 4100016C F6100019 41000000 F6100018",
     ".nodes", bytes.fromhex("00 14 00 00 02 00 00 00"), None),
    ('setInt("sines/3/oscselect", 1);', VESKA_PARO_1,
     "41000001 F6100017 410000A8 F6100016",
     ".nodes_json", b'{"nodes":[{"name":"SINEOSCSEL","index":[3],"size":1,"modes":["direct"]}]}', ["PARO"]),
])
def test_node_write(compile_ordo, program, device, code, section, nodes, options):
    elf, extra = compile_program(compile_ordo, program, device)
    assert extra["messages"] == ""
    image = Image(elf)
    assert code in words(image)
    assert image.data(section) == nodes
    assert json.loads(image.data(".version_json")).get("required_options") == options


def test_an_integer_node_warns_and_truncates_a_real(compile_ordo):
    elf, extra = compile_program(compile_ordo, 'setInt("sigouts/0/on", 2.5);', MELKA)
    assert extra["messages"] == ("Warning (line: 1): node 'sigouts/0/on' requires an integer value, "
                                 "therefore the double precision is lost\n")
    assert "41000002 F6100012" in words(Image(elf))


def test_a_node_written_twice_is_declared_once(compile_ordo):
    elf, _ = compile_program(compile_ordo, 'setInt("sigouts/0/on", 1);\nsetInt("/0/sigouts/0/on", 0);', MELKA)
    assert Image(elf).data(".nodes") == bytes.fromhex("00 1E 00 00 01 00 00 00")


def test_a_write_to_another_device_of_the_group_is_left_out(compile_ordo):
    elf, extra = compile_program(compile_ordo, 'setInt("/1/sigouts/0/on", 1);', MELKA)
    assert extra["messages"] == ""
    assert Image(elf).data(".nodes") == b""


@pytest.mark.parametrize("program, device, message", [
    ('setInt("/0/a", 1);', MELKA, "Compiler Error (line: 1): node '/0/a' doesn't exist"),
    ('setInt("sines/3/oscselect", 1);', VESKA_1,
     "Compiler Error (line: 1): node 'sines/3/oscselect' requires PARO option installed"),
    ('var v = 3;\nsetDouble("oscs/0/freq", v);', MELKA,
     "Compiler Error (line: 2): frequency node 'oscs/0/freq' can only be set using a const or cvar"),
    ('setInt("sines/0/enables/0", 1);', VESKA_1, "Compiler Error (line: 1): sequencer '1' can't drive"),
    ('setInt("sigouts/0/on");', MELKA, "Compiler Error (line: 1): setInt expects 2 arguments"),
    ('setInt("sigouts/0/on", 1);', ("LUNDEA4", "", 0, {}),
     "Compiler Error (line: 1): function 'setInt' not supported on LUNDEA devices"),
])
def test_refused_writes_fail_the_compile(compile_ordo, program, device, message):
    with pytest.raises(RuntimeError) as raised:
        compile_program(compile_ordo, program, device)
    assert message in str(raised.value)


def test_a_million_character_path_is_refused_without_harm(compile_ordo):
    path = "/0/" + "a" * 1_000_000
    with pytest.raises(RuntimeError) as raised:
        compile_program(compile_ordo, f'setInt("{path}", 1);', MELKA)
    assert "doesn't exist" in str(raised.value)


def test_a_constant_beyond_64_bits_saturates_after_its_warning(compile_ordo):
    elf, extra = compile_program(compile_ordo, 'setInt("outputpwas/0/samplecount", 1e300);', MELKA)
    assert "requires an long value" in extra["messages"]
    # Low word 0xFFFFFFFF to 18, high word 0x7FFFFFFF to 19.
    assert "410FFFFF F6100012 41000FFF 5117FFFF F6100013" in words(Image(elf))
