"""A wave first touched inside a pass whose effects must not be kept is the
wave a play at the top level gets: a wave file read there stays read whole,
whatever pass reads it first."""
import re

import pytest

from elf_sections import Image
from wave_files import make_wave_folder


# The played wave: by file name, generated, or through a wave named by a
# string. Each is also handed to the helpers as a wave, which a file wave
# becomes through a name that does not read it.
SOURCES = {
    "one channel": '"one"',
    "two channels": '"two"',
    "short": '"short"',
    "time and value": '"pairs"',
    "raw": '"raw"',
    "generated": "sine(64, 1, 0, 2)",
    "named by a string": "named",
}

# The helpers take the wave as a parameter, so that their definitions, passes
# themselves, touch no wave and the pass that calls them touches it first.
HELPERS = ("wave named = \"pairs\";\n"
           "wave given = {0};\n"
           "void pl(wave x) {{ playWave(x); }}\n"
           "const plv(wave x) {{ playWave(x); return 1; }}\n"
           "cvar plc(wave x) {{ playWave(x); return 1; }}\n")
# The first touch in a pass, and what stands there without it.
FIRST_TOUCHES = {
    "definition": ("void h() {{ playWave({0}); }}", "cvar nothing = 0;"),
    "untaken branch": ("if (0) {{ playWave({0}); }} else {{ wait(1); }}", "if (0) {{ wait(1); }} else {{ wait(1); }}"),
    "unselected case": ("switch (1) {{ case 0: playWave({0}); case 1: wait(1); }}",
                        "switch (1) {{ case 0: wait(1); case 1: wait(1); }}"),
    "call in an untaken branch": ("if (0) {{ pl({1}); }} else {{ wait(1); }}",
                                  "if (0) {{ wait(1); }} else {{ wait(1); }}"),
    "do-while trial": ("do {{ wait(1); }} while (plc({1}) < 0);", "{{ wait(1); }} cvar once = plc({1}) < 0;"),
    "decided conditional": ("cvar q = 1 ? 2 : plv({1});", "cvar q = 1 ? 2 : 1;"),
    "decided and": ("cvar q = 0 && plv({1});", "cvar q = 0 && 1;"),
    "decided or": ("cvar q = 1 || plv({1});", "cvar q = 1 || 1;"),
    # Its body runs once for real, a loop: as the body run once, without a trial.
    "repeat trial": ("repeat (2) {{ playWave({0}); }}", "repeat (1) {{ playWave({0}); }}"),
}


def argument(wave):
    """The wave as a helper's argument: a file through a wave name, which
    reads nothing; any other source as it is."""
    return "given" if wave.startswith('"') else wave


@pytest.fixture(scope="module")
def wave_folder(tmp_path_factory):
    return make_wave_folder(tmp_path_factory)


def played(compile_ordo, program, folder):
    """The wave sections, and the messages without their lines, each once."""
    elf, extra = compile_ordo(program, "MELKA", wavepath=str(folder), waveforms=None)
    waves = {s.name: s.data() for s in Image(elf).sections if s.name.startswith(".wf")}
    return waves, sorted(set(re.sub(r"\(line: \d+\)", "", line) for line in extra["messages"].splitlines()))


@pytest.mark.parametrize("touch", list(FIRST_TOUCHES))
@pytest.mark.parametrize("source", list(SOURCES))
def test_a_wave_first_touched_in_a_pass_plays_as_at_the_top_level(compile_ordo, wave_folder, touch, source):
    wave = SOURCES[source]
    first, without = FIRST_TOUCHES[touch]
    # A file's wave name, or a wave that is not a file's.
    helpers = HELPERS.format(wave if wave.startswith('"') else '"pairs"')
    with_pass = f"{helpers}{first.format(wave, argument(wave))}\nplayWave({wave});\n"
    top_level_only = f"{helpers}{without.format(wave, argument(wave))}\nplayWave({wave});\n"
    got = played(compile_ordo, with_pass, wave_folder)
    assert got == played(compile_ordo, top_level_only, wave_folder)
    assert not any("size 0" in message for message in got[1])
