"""A heap allocation of the compiling thread that fails, at any point of a
compile, ends it with MemoryError or lets it give the right image; never a
signal, an abort or another error, and the next compiles in the same process
give their clean images.

A child interpreter per program preloads the failure injector (the test
build's libordo_alloc_failure.so) and walks every allocation of the compile:
for k = 1, 2, ... it makes the compiling thread's k-th allocation fail, once
or with every later one, until a compile no longer reaches k. After each try
it compiles a small other program and the program again and compares them
with their clean images."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

import _ordo_compiler
from wave_files import make_wave_folder

SHIM = (pathlib.Path(_ordo_compiler.__file__).resolve().parent.parent / "tests" / "alloc_failure" /
        "libordo_alloc_failure.so")

CHILD = r'''
import ctypes, hashlib, json, sys
import _ordo_compiler

shim = ctypes.CDLL(None)
arm, disarm = shim.ordo_alloc_failure_arm, shim.ordo_alloc_failure_disarm
arm.argtypes, arm.restype = [ctypes.c_long, ctypes.c_int], None
disarm.argtypes, disarm.restype = [], ctypes.c_long

code, devtype, kwargs, mode = json.loads(sys.argv[1])
# Lists of two values at ever deeper nesting, each of which takes its
# result from deeper in the thread's kept results: one kept from a failed
# compile that still held the values of a longer list would hand them on.
other = "".join("{ setUserReg(3, %d);\n" % i for i in range(24)) + "}" * 24

failed = 0

def outcome(program, k=0):
    """The image's digest and the report, or the exception; the compile's
    k-th allocation fails when k is given."""
    global failed
    try:
        try:
            if k:
                arm(k, mode == "from then on")
            elf, extra = _ordo_compiler.compile_ordo(program, devtype, **kwargs)
        finally:
            if k:
                failed = disarm()
        return "image " + hashlib.sha256(elf).hexdigest() + " " + extra["messages"]
    except MemoryError:
        return "MemoryError"
    except BaseException as e:
        return type(e).__name__ + " " + str(e)

clean, other_clean = outcome(code), outcome(other)
faults = []
k = 0
while True:
    k += 1
    # A crash ends the child: its last line names the point.
    print("at", k, flush=True)
    got = outcome(code, k)
    if got not in (clean, "MemoryError"):
        faults.append([k, "outcome", got[:300]])
    other_again, again = outcome(other), outcome(code)
    if again != clean or other_again != other_clean:
        faults.append([k, "next compile", again[:300], other_again[:300]])
    if failed == 0:
        break
print(json.dumps(dict(clean=clean[:300], points=k - 1, faults=faults[:20])))
'''

# Small programs that reach, between them, the waves made in a pass, every
# kind of pass with calls in it, what passes change of the wave table (names,
# indices, samples, shared waves, claims, the reuse of waves made from a
# changed one, names renamed onto a name in use), live code with argument
# lists, the scanner, the parser's stacks and the image writer.
PROGRAMS = {
    "waves made in a pass": (
        "if (0) {\n  for (cvar i = 0; i < 3; i++) { wave x = sine(32, 1, i, 1); }\n} else { wait(1); }\n"
        "wave v = ones(64);\nplayWave(v);", "MELKA", {}),
    "every pass kind with calls": (
        "cvar k = 0;\n"
        "void make(cvar n) { wave t = sine(32, 1, n, 1); t[1] = 0.5; setUserReg(2, n); }\n"
        "void touch(cvar n) { k = k + n; make(n); }\n"
        "cvar f(cvar n) { touch(n); return 1; }\n"
        "if (0) { touch(1); } else { wait(1); }\n"
        "switch (1) { case 0: touch(2); case 1: wait(2); }\n"
        "repeat (2) { make(3); }\n"
        "do { wait(3); } while (f(4) < 0);\n"
        "cvar q = 1 ? 2 : f(5);\n"
        "cvar r = 0 && f(6);\n"
        "cvar s = 1 || f(7);\n"
        "setUserReg(1, k + q + r + s);", "MELKA", {}),
    "names, indices, claims and shared waves in passes": (
        "wave a = sine(32, 1, 0, 1);\nwave b = sine(32, 1, 0, 1);\nwave c = ones(32);\n"
        'void g() { b[0] = 0.5; assignWaveIndex(c, 3, "named"); playWave(b); setWaveDIO(0, 1, a); }\n'
        "if (0) { g(); } else { wait(1); }\ng();\nplayWave(a);", "VESKA8", {"samplerate": 2.4e9}),
    "reuse, renames onto used names and regeneration in passes": (
        "wave z = zeros(32);\nwave w = ramp(32, 0, 1);\nwave v = scale(w, 0.5);\nwave u = ones(32);\n"
        "void g() {\n  w[1] = 0.5;\n  playWave(scale(w, 0.5));\n"
        "  for (cvar i = 0; i < 2; i++) { wave t = ones(32); t[0] = 0.25; }\n"
        '  assignWaveIndex(u, 4, "__zeros_1_0");\n}\n'
        "if (0) { g(); } else { wait(1); }\nswitch (1) { case 0: g(); case 1: wait(2); }\ng();\n"
        'playWave(v);\nplayWave("__zeros_1_0");', "MELKA", {}),
    "live code with argument lists": (
        "var r = getUserReg(1);\n"
        "for (cvar i = 0; i < 3; i++) { wave x = sine(32, 1, i, 1); playWave(x); }\n"
        "setUserReg(3, r + 4);\nwaitWave();", "LUNDEB4", {}),
    # Graph nodes with more than one link, freed when the compile ends.
    "a run-time loop": (
        "var s = 0;\nfor (var i = 0; i < 10; i++) { s += i; }\nwave w = ones(64);\nplayWave(w);\n", "MELKA", {}),
    "a run-time switch": (
        "var k = getUserReg(2);\nswitch (k) {\n  case 0:\n    playWave(ones(32));\n  case 1:\n"
        "    playWave(zeros(48));\n  default:\n    wait(10);\n}\n", "MELKA", {}),
    "a run-time branch": (
        "var a = getUserReg(0);\nif (a > 3) {\n  playWave(sine(64, 1, 0, 2));\n} else {\n"
        "  playWave(ramp(64, 0, 1));\n  a += 2;\n}\nsetUserReg(1, a);\n", "MELKA", {}),
    "run-time calls in loops and branches": (
        "var twice(var x) { return x * 2; }\n"
        "void step(var n) { if (n > 2) { playWave(ones(32)); } else { setUserReg(2, twice(n)); } }\n"
        "var r = getUserReg(1);\nwhile (r < 10) { step(r); r += 1; }\n"
        "do { step(r); r -= 1; } while (r > 0);\nrepeat (3) { step(r); }\n", "LUNDEB4", {}),
    # Deeper than the parser's first stacks hold.
    "parser stacks": ("const c = " + "(" * 450 + "1" + ")" * 450 + ";\nsetUserReg(1, c);", "LUNDEB4", {}),
    "scanner and image writer": (
        '// a comment\n/* a block\n   comment */\nconst a = 0x10;\nstring s = "text";\n'
        'wave w = ones(64);\nw[2] = 0.5;\nplayWave(w);\nsetUserReg(1, a);\ninfo(s);', "VESKA8",
        {"samplerate": 2.4e9}),
}


EXAMPLES = pathlib.Path(__file__).resolve().parent.parent.parent / "examples"


# Programs whose messages must come whole out of every compile that does not
# end in MemoryError (the walk compares them with the clean compile's), with
# a piece of the clean outcome: the CSV and raw wave files of a folder, one
# of them too short, waves that warn of their amplitude, a message the
# program formats, and a program refused as longer than the device's program
# memory (MELKA's, the smallest).
WHOLE_MESSAGES = {
    "csv and raw wave files": (
        'playWave("short");\nplayWave("one");\nplayWave("pairs");\nplayWave("raw");', "MELKA",
        "Warning (line: 1): waveform 'short' size 3"),
    "waves that warn of their amplitude": (
        "wave w = rect(32, 2);\nwave v = add(ones(32), ones(32));\nplayWave(w);\nplayWave(v);", "MELKA",
        "Warning (line: 1): rect has a higher amplitude"),
    "a message the program formats": (
        'info("%d waves of %s at %f", 3, "one", 0.5);', "MELKA", "Info: 3 waves of one at 0.500000"),
    # Each argument longer than the ones before, so that each needs memory of
    # its own (the clean outcome's piece is its start, the walk compares all).
    "a message whose every argument needs memory": (
        'info("%%d|%%s|%%s|%%s", 3, "%s", "%s", "%s");' % ("a" * 20, "b" * 200, "c" * 2000), "MELKA",
        "Info: 3|" + "a" * 20 + "|" + "b" * 100),
    "a catalogue message whose every argument needs memory": (
        "void f%s(%s) {}\nf%s(%s);" % ("x" * 300, ", ".join("const p%d" % i for i in range(400)), "x" * 300,
                                       ", ".join(["1"] * 400)),
        "MELKA", "Warning (line: 1): function 'void f" + "x" * 100),
    "a program too long for the device": (
        "cvar i;\ncvar j;\nfor (i = 0; i < 7; i++) { for (j = 0; j < 21; j++) { setUserReg(1, 2); } }", "MELKA",
        "has 1035 instructions, maximum is 1024"),
}


def walk(code, devtype, kwargs, mode):
    """The child's findings."""
    # A sanitizer's runtime preloaded for the suite must stay first.
    preload = " ".join(filter(None, [os.environ.get("LD_PRELOAD"), str(SHIM)]))
    env = dict(os.environ, LD_PRELOAD=preload)
    child = subprocess.run([sys.executable, "-c", CHILD, json.dumps([code, devtype, kwargs, mode])], env=env,
                           capture_output=True, text=True, timeout=600)
    lines = child.stdout.splitlines()
    assert child.returncode == 0, (lines[-1:], child.stderr[-2000:])
    result = json.loads(lines[-1])
    assert result["points"] > 100
    assert result["faults"] == []
    assert child.stderr == ""
    return result


def sanitized():
    """Whether a sanitizer runtime is loaded: the children inherit it, and
    its allocator, which stands first, never reaches the injector's."""
    with open("/proc/self/maps") as maps:
        return "libasan" in maps.read()


pytestmark = [
    pytest.mark.skipif(not SHIM.exists(), reason="the failure injector is built with the tests"),
    pytest.mark.skipif(sanitized(), reason="the address sanitizer's allocator stands before the failure injector"),
]
modes = pytest.mark.parametrize("mode", ["once", "from then on"])


@modes
@pytest.mark.parametrize("name", PROGRAMS)
def test_every_failed_allocation_is_memory_error_and_leaves_nothing(name, mode):
    code, devtype, kwargs = PROGRAMS[name]
    result = walk(code, devtype, kwargs, mode)
    assert result["clean"].startswith("image "), result["clean"]


@modes
@pytest.mark.parametrize("path", sorted(EXAMPLES.glob("*.ordo")), ids=lambda path: path.name)
def test_every_failed_allocation_of_an_example_is_memory_error_and_leaves_nothing(path, mode):
    result = walk(path.read_text(), "VESKA8",
                  dict(samplerate=2.4e9, wavepath=str(EXAMPLES / "waves"), waveforms=None), mode)
    assert result["clean"].startswith("image "), result["clean"]


@pytest.fixture(scope="module")
def wave_folder(tmp_path_factory):
    return make_wave_folder(tmp_path_factory)


@modes
@pytest.mark.parametrize("name", WHOLE_MESSAGES)
def test_every_failed_allocation_keeps_messages_whole(name, mode, wave_folder):
    code, devtype, piece = WHOLE_MESSAGES[name]
    result = walk(code, devtype, dict(wavepath=str(wave_folder), waveforms=None), mode)
    assert piece in result["clean"], result["clean"]
