"""compile_ordo end to end: the image a user gets back, read with pyelftools."""
import json
import struct
import threading
import time

import pytest
from elftools.elf.constants import P_FLAGS, SH_FLAGS

import _ordo_compiler
from elf_sections import Image

PROGRAM = """\
const N = 4;
var total = 0;
var i = 0;
while (i < N) {
  total += i;
  i++;
}
"""

VESKA = {"samplerate": 2.4e9}

METADATA = [".filename", ".c", ".asm", ".linenr"]
TAIL = [".channels", ".waveforms", ".arguments", ".version_json", ".version_bin"]


def packed_version():
    major, minor, revision = (int(p) for p in _ordo_compiler.__version__.split("."))
    return ((major << 8 | minor) << 16 | (revision & 0xFFFF)) & 0xFFFFFFFF


@pytest.mark.parametrize("devtype, kwargs, nodes, target, tag, wave_base, max_elf", [
    ("VESKA8", VESKA, ".nodes_json", "dastro", b"dast", 0x80000000, 0x10000000),
    ("MELKA", {}, ".nodes", "brenlo", b"bren", 0xD0000000, 0x10000000),
    ("MELKD", {}, ".nodes", "brenlo", b"bren", 0xD0000000, 0x10000000),
    ("LUNDEA4", {}, ".nodes_json", "folvar", b"folv", 0, 0x80000000),
    ("LUNDEB4", {"samplerate": None}, ".nodes_json", "folvar", b"folv", 0, 0x80000000),
    ("LUNDEC", {"sequencer": "Sg"}, ".nodes_json", "folvar", b"folv", 0, 0x80000000),
])
def test_program_without_waves(compile_ordo, devtype, kwargs, nodes, target, tag, wave_base, max_elf):
    elf, extra = compile_ordo(PROGRAM, devtype, **kwargs)
    assert isinstance(elf, bytes) and isinstance(extra, dict)
    assert len(elf) % 4 == 0
    assert extra == {"messages": "", "maxelfsize": max_elf}

    image = Image(elf)
    header = image.elf.header
    assert image.elf.elfclass == 32 and image.elf.little_endian
    assert header.e_type == "ET_EXEC" and header.e_machine == "EM_NONE"
    assert header.e_entry == wave_base
    assert image.names == [".text"] + METADATA + [nodes] + TAIL

    text = image.section(".text")
    assert text["sh_flags"] == SH_FLAGS.SHF_ALLOC | SH_FLAGS.SHF_EXECINSTR
    assert text["sh_addralign"] == 64 and text.data_size % 4 == 0 and text.data_size > 0
    [code_segment] = image.segments
    assert code_segment["p_type"] == "PT_LOAD"
    assert code_segment["p_vaddr"] == code_segment["p_paddr"] == wave_base
    assert code_segment["p_flags"] == P_FLAGS.PF_R | P_FLAGS.PF_X
    for name in METADATA + TAIL:
        section = image.section(name)
        assert section["sh_flags"] == 0 and section["sh_addralign"] == 4 and section["sh_addr"] == 0

    assert image.data(".filename") == b"output"
    assert image.data(".c") == PROGRAM.encode()
    assert image.data(".arguments") == b'{"destination":"output","waves":""}\n'
    assert struct.unpack("<ii", image.data(".channels"))[1] in (0, 1)
    version = json.loads(image.data(".version_json"))
    assert version["compiler"] == str(packed_version())
    assert version["target"] == target
    assert "external_triggering" not in version and "required_options" not in version
    word, gen, bitstream, zero = struct.unpack("<I4sII", image.data(".version_bin"))
    assert (word, gen, str(bitstream), zero) == (packed_version(), tag, version["bitstream"], 0)
    if nodes == ".nodes":
        assert image.data(".nodes") == b""
    else:
        assert json.loads(image.data(".nodes_json")) == {"nodes": []}


@pytest.mark.parametrize("text", [
    "var a = 1;\r\nvar b = 2;\r\n",
    "var a = 1;\rvar b = 2;\r",
    "// caf\u00e9\nvar a = 1;\n",
])
def test_the_image_keeps_the_program_text_as_given(compile_ordo, text):
    elf, _ = compile_ordo(text, "LUNDEB4")
    assert Image(elf).data(".c") == text.encode()


def test_line_table_and_listing_agree(compile_ordo):
    elf, _ = compile_ordo(PROGRAM, "MELKA")
    image = Image(elf)
    table = struct.unpack(f"<{len(image.data('.linenr')) // 4}i", image.data(".linenr"))
    rows = [table[i:i + 4] for i in range(0, len(table), 4)]
    assert rows and [r[0] for r in rows] == list(range(len(rows)))
    assert all(r[0] == r[1] for r in rows)
    positions = [r[2] for r in rows]
    assert positions == sorted(positions) and len(set(positions)) == len(positions)
    listing = image.data(".asm").decode()
    assert len(listing.splitlines()) >= len(rows) - 1
    lines = PROGRAM.count("\n")
    assert all(0 <= r[3] <= lines for r in rows)
    assert any(r[3] > 0 for r in rows)


def test_options_as_text_or_list_are_the_same_device(compile_ordo):
    as_text = compile_ordo(PROGRAM, "VESKA8", "ME\nPC", **VESKA)
    as_list = compile_ordo(PROGRAM, "VESKA8", ["ME", "PC"], **VESKA)
    assert as_text == as_list
    # ME raises the image limit of a VESKA.
    assert as_text[1]["maxelfsize"] == 0x80000000
    assert compile_ordo(PROGRAM, "veska8", "me", **VESKA)[1]["maxelfsize"] == 0x80000000


def test_compiles_are_repeatable(compile_ordo):
    assert compile_ordo(PROGRAM, "LUNDEB4") == compile_ordo(PROGRAM, "LUNDEB4")


def test_a_long_compile_leaves_nothing_in_the_next(compile_ordo):
    # The record buffers a long compile leaves with the thread serve the
    # compiles after it; none of its records may show up there.
    long_program = "var x = 0;\n" + "x += 1;\n" * 3000
    short = compile_ordo(PROGRAM, "LUNDEB4")
    long_first = compile_ordo(long_program, "LUNDEB4")
    assert compile_ordo(PROGRAM, "LUNDEB4") == short
    assert compile_ordo(long_program, "LUNDEB4") == long_first


@pytest.mark.parametrize("filename, embedded, argument", [
    ("/tmp/some/prog.elf", b"prog.elf", b'"\\/tmp\\/some\\/prog.elf"'),
    ("", b"", b'""'),
    ("plain", b"plain", b'"plain"'),
])
def test_filename(compile_ordo, filename, embedded, argument):
    elf, _ = compile_ordo(PROGRAM, "MELKA", filename=filename)
    image = Image(elf)
    assert image.data(".filename") == embedded
    assert image.data(".arguments") == b'{"destination":' + argument + b',"waves":""}\n'


def test_required_sample_rate_only_where_a_rate_is_given(compile_ordo):
    program = "var r = DEVICE_SAMPLE_RATE;\n"
    elf, _ = compile_ordo(program, "VESKA8", **VESKA)
    [rate] = struct.unpack("<f", Image(elf).data(".required_sample_rate"))
    assert rate == struct.unpack("<f", struct.pack("<f", 2.4e9))[0]
    assert ".required_sample_rate" not in Image(compile_ordo(program, "LUNDEB4")[0]).names
    assert ".required_sample_rate" not in Image(compile_ordo(PROGRAM, "VESKA8", **VESKA)[0]).names


def test_compile_error_reports_the_line(compile_ordo):
    with pytest.raises(RuntimeError) as error:
        compile_ordo("var x = 1;\nvar y = ;\n", "MELKA")
    text = str(error.value)
    assert text.startswith("Compilation failed: Compiler Error (line: 2): ")
    assert text.endswith("\n")


def test_program_too_large_for_the_target(compile_ordo):
    program = "".join(f"var a{i} = {i};\nvar b{i} = a{i};\n" for i in range(1100))
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    assert str(error.value).startswith(
        "Compilation failed: Compiler Error: program is too large to fit into memory - has ")
    assert str(error.value).endswith(" instructions, maximum is 1024\n")


def test_missing_wave_file_warns_and_compiles(compile_ordo, tmp_path, capfd):
    elf, _ = compile_ordo(PROGRAM, "LUNDEB4", wavepath=str(tmp_path), waveforms="nothere.csv")
    missing = str(tmp_path / "nothere.csv")
    assert capfd.readouterr().err == f"Warning: waveform '{missing}' does not exist\n"
    arguments = json.loads(Image(elf).data(".arguments"))
    assert arguments == {"destination": "output", "waves": [missing]}


def test_wave_folder_is_loaded(compile_ordo, tmp_path):
    (tmp_path / "a.csv").write_text("0.5\n-0.5\n" * 16)
    (tmp_path / "b.wave").write_bytes(struct.pack("<32H", *([0x7FFC] * 32)))
    (tmp_path / "c.dat").write_bytes(b"ignored")
    elf, extra = compile_ordo(PROGRAM, "LUNDEB4", wavepath=str(tmp_path), waveforms=None)
    assert extra["messages"] == ""
    assert json.loads(Image(elf).data(".arguments"))["waves"] == [str(tmp_path)]


def test_default_wave_folder_missing_means_no_waves(compile_ordo, empty_documents):
    elf, _ = compile_ordo(PROGRAM, "LUNDEB4", waveforms=None)
    assert Image(elf).data(".arguments") == b'{"destination":"output","waves":""}\n'


def cpu_times_beside_a_compile(compile_ordo, program):
    """The CPU time of a thread that compiles and of this one, which runs
    Python code meanwhile."""
    spent = {}

    def work():
        started = time.thread_time()
        compile_ordo(program, "LUNDEB4")
        spent["compiling thread"] = time.thread_time() - started

    worker = threading.Thread(target=work)
    started = time.thread_time()
    worker.start()
    while worker.is_alive():
        pass
    spent["this thread"] = time.thread_time() - started
    worker.join()
    return spent


def test_other_threads_run_while_compiling(compile_ordo):
    program = "".join(f"var a{i} = {i};\nvar b{i} = a{i};\n" for i in range(30000))
    spent = cpu_times_beside_a_compile(compile_ordo, program)
    # Were the interpreter lock held while compiling, this thread would wait
    # for it, its clock standing still, for all the compile but a switch or
    # two. Each clock counts only what its own thread ran, which a loaded
    # machine slows alike: run side by side, they keep about even.
    assert spent["this thread"] >= spent["compiling thread"] / 4, spent
