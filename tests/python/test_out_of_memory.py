"""Out of memory in any stage of a compile raises MemoryError and leaves the
interpreter working: never a compile report about bad_alloc, never another
exception, never a crash. Each program runs in a child interpreter, which
forks once per address-space limit: a fork starts from the same small
address space every time, so a limit is a fraction of what the compile
itself adds, and the limits walk the compile's stages from the first to the
last."""
import json
import os
import subprocess
import sys
import textwrap

import pytest

CHILD = r'''
import hashlib, json, os, resource, sys
import _ordo_compiler

with open("/proc/self/maps") as maps:
    if "libasan" in maps.read():
        print(json.dumps("sanitized"))
        sys.exit(0)

{setup}

def vm(key):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024

def outcome():
    try:
        elf, extra = _ordo_compiler.compile_ordo(code, "LUNDEB4", **kwargs)
        return "image " + hashlib.sha256(elf).hexdigest() + " " + extra["messages"]
    except MemoryError:
        return "MemoryError"
    except RuntimeError as e:
        return "RuntimeError " + str(e)
    except BaseException as e:
        return type(e).__name__ + " " + str(e)

def in_fork(limit):
    """(exit status, outcome, address space the compile added) of one
    compile in a fork, under `limit` bytes more than the fork starts with."""
    read, write = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read)
        start = vm("VmSize")
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_AS, (start + limit, resource.RLIM_INFINITY))
        text = outcome()
        resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        os.write(write, json.dumps([text, vm("VmPeak") - start]).encode())
        os._exit(0)
    os.close(write)
    data = b""
    while True:
        chunk = os.read(read, 1 << 16)
        if not chunk:
            break
        data += chunk
    os.close(read)
    _, status = os.waitpid(pid, 0)
    text, added = json.loads(data) if data else (None, 0)
    return status, text, added

status, expected, added = in_fork(None)
runs = [dict(fraction=None, status=status, outcome=expected)]
for fraction in (0.1, 0.4, 0.7, 0.95, 1.5):
    status, text, _ = in_fork(int(added * fraction))
    runs.append(dict(fraction=fraction, status=status, outcome=text))
print(json.dumps(runs))
'''

# Programs whose memory peaks in different stages. The uncapped outcome is an
# image or the program's own compile error; under a limit it must be that or
# MemoryError.
PROGRAMS = {
    # The scanner and the source kept for the image's metadata.
    "long source text": ('code = ("// " + "x" * 60 + "\\n") * 20000 + "wave w = ones(64); playWave(w);"', "image"),
    "compile-time loop": ('code = "cvar i;\\nfor (i = 0; i < 2000; i++) {\\n  setUserReg(1, i);\\n}\\n"', "image"),
    # Made, then too large for the device.
    "large generated wave": ('code = "wave w = sine(1000000, 1, 0, 7); playWave(w);"', "fitting"),
    # Packed into the image.
    "wave packing": ('code = "wave w = sine(128000, 1, 0, 7); wave m = marker(128000, 1); playWave(w + m);"',
                     "image"),
    "planner with many plays": (
        'code = "".join("wave w%d = ones(%d);\\n" % (i, 32 + 16 * (i % 50)) for i in range(1500))\n'
        'code += "".join("playWave(w%d);\\n" % i for i in range(1500))', "image"),
    "optimiser and register allocation": (
        'code = "".join("var a%d = getUserReg(%d);\\nsetUserReg(%d, a%d + 3);\\n" % (i, i % 16, i % 16, i)\n'
        '               for i in range(2000))', "image"),
    "csv wave file": ('path = os.path.join({folder!r}, "big.csv")\n'
                      'with open(path, "w") as f:\n'
                      '    f.write("0.25,0.5\\n" * 50000)\n'
                      'code = "wave w = \\"big\\"; playWave(w);"\n'
                      'kwargs = dict(wavepath={folder!r}, waveforms="big.csv")', "image"),
}


@pytest.mark.parametrize("name", PROGRAMS)
def test_out_of_memory_is_memory_error_in_every_stage(name, tmp_path):
    setup, uncapped = PROGRAMS[name]
    setup = "kwargs = {}\n" + setup.replace("{folder!r}", repr(str(tmp_path)))
    child = subprocess.run([sys.executable, "-c", textwrap.dedent(CHILD.replace("{setup}", setup))],
                           capture_output=True, text=True, timeout=120)
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stderr == ""
    runs = json.loads(child.stdout)
    if runs == "sanitized":
        pytest.skip("the address sanitizer's shadow memory does not fit under an address-space limit")
    expected = runs[0]["outcome"]
    assert expected.startswith("image ") if uncapped == "image" else uncapped in expected, expected[:300]
    for run in runs:
        # No signal, no exit of its own: the fork ran to its end.
        assert os.WIFEXITED(run["status"]) and os.WEXITSTATUS(run["status"]) == 0, run
        assert "bad_alloc" not in run["outcome"], run
        assert run["outcome"] in (expected, "MemoryError"), (run["fraction"], run["outcome"][:300])
    # The limits bite somewhere, and the largest lets the compile through.
    assert any(run["outcome"] == "MemoryError" for run in runs), runs
    assert runs[-1]["outcome"] == expected, runs[-1]["outcome"][:300]


# The heap holds room that freed objects left, the address space none beyond
# a megabyte or three, as after a failed compile: a block of the compile
# that would lie in large pages (the first program piece) takes the heap's
# room when no page can be mapped. Whether a compile that ran out of memory
# came first changes nothing: what it left, kept or freed, leaves the room to
# the next.
HEAP_ROOM_CHILD = r'''
import gc, resource, sys
import _ordo_compiler

with open("/proc/self/maps") as maps:
    if "libasan" in maps.read():
        print("sanitized")
        sys.exit(0)

big = ("var n = 0;\nfor (cvar i = 0; i < 131073; i++) { n += i % 7; setUserReg(i % 16, n); "
       "setUserReg((i + 1) % 16, n + 1); setUserReg((i + 2) % 16, n + 2); }\n")
small = "wave w = ones(64);\nplayWave(w);"

def vm():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024

def outcome(code):
    try:
        elf, _ = _ordo_compiler.compile_ordo(code, "LUNDEB4")
        return "image" if elf else "no image"
    except MemoryError:
        return "MemoryError"
    except RuntimeError:
        return "compile error"

kilobytes, before = int(sys.argv[1]), sys.argv[2]
freed = [bytearray(1000) for _ in range(60000)]
# Above the freed blocks, so that freeing them cannot shrink the heap.
kept = bytearray(1000)
del freed
gc.collect()
resource.setrlimit(resource.RLIMIT_AS, (vm() + kilobytes * 1024, resource.RLIM_INFINITY))
if before == "a compile out of memory":
    print(outcome(big))
for _ in range(2):
    print(outcome(small))
'''

# (kilobytes of address space left, what runs first, the outcomes).
HEAP_ROOM_CASES = [
    (1024, "nothing", ["image", "image"]),
    (3072, "nothing", ["image", "image"]),
    # The long program needs hundreds of megabytes.
    (1024, "a compile out of memory", ["MemoryError", "image", "image"]),
    (3072, "a compile out of memory", ["MemoryError", "image", "image"]),
    # Out of memory late in its evaluation, with a good part built.
    (160 << 10, "a compile out of memory", ["MemoryError", "image", "image"]),
]


@pytest.mark.parametrize("kilobytes,before,outcomes", HEAP_ROOM_CASES)
def test_a_compile_near_the_address_space_limit_uses_the_room_the_heap_holds(kilobytes, before, outcomes):
    child = subprocess.run([sys.executable, "-c", HEAP_ROOM_CHILD, str(kilobytes), before], capture_output=True,
                           text=True, timeout=120)
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stderr == ""
    if child.stdout == "sanitized\n":
        pytest.skip("the address sanitizer's shadow memory does not fit under an address-space limit")
    assert child.stdout.splitlines() == outcomes
