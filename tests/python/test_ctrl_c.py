"""Ctrl-C in each stage of a compile: KeyboardInterrupt arrives promptly, the
compile stops there (nothing after it runs or prints) and the interpreter goes
on. Each case runs in a child interpreter whose own timer thread sends SIGINT
once the compile is in the stage the program is made to dwell in."""
import os
import subprocess
import sys
import textwrap

import pytest

CHILD = '''
import os, signal, sys, threading, time
import _ordo_compiler
{setup}
sent = []
def interrupt():
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)
threading.Timer({after}, interrupt).start()
try:
    _ordo_compiler.compile_ordo(code, "LUNDEB4", **kwargs)
    print("compiled before the interrupt")
except KeyboardInterrupt:
    print("interrupted after", time.monotonic() - sent[0], flush=True)
elf, _ = _ordo_compiler.compile_ordo("wave w = ones(64); playWave(w);", "LUNDEB4")
print("then compiled", len(elf) > 0)
'''

REGISTER_PROGRAM = (
    'code = "".join("var a%d = getUserReg(%d);\\nsetUserReg(%d, a%d + 3);\\n" % (i, i % 16, i % 16, i)\n'
    '               for i in range(100000))\n'
    'kwargs = {}')

# Each program spends seconds in its stage and reaches it in well under the
# time the interrupt is sent at.
STAGES = {
    "parser": ('code = "var x = 1;\\n" * 1000000 + "}"\nkwargs = {}', 0.4),
    "waveform samples": ('code = "wave w = sine(50000000, 0, 7);"\nkwargs = {}', 0.3),
    "waveform filter": ('code = "wave b = ones(4000); wave x = ones(2000000); wave y = filter(b, ones(1), x);"\n'
                        'kwargs = {}', 0.3),
    "csv reading": ('path = os.path.join({folder!r}, "big.csv")\n'
                    'with open(path, "w") as f:\n'
                    '    f.write("0.25,0.5\\n" * 5000000)\n'
                    'code = "wave w = cut(\\"big\\", 0, 1);"\n'
                    'kwargs = dict(wavepath={folder!r}, waveforms="big.csv")', 0.3),
    "raw wave reading": ('path = os.path.join({folder!r}, "big.wave")\n'
                         'with open(path, "wb") as f:\n'
                         '    f.truncate(64000000)\n'
                         'code = "wave w = cut(\\"big\\", 0, 1);"\n'
                         'kwargs = dict(wavepath={folder!r}, waveforms="big.wave")', 0.3),
    # The late stages come after an evaluation of a second or more. The times
    # aim at the stage on a loaded 8-core machine; a faster one lands in a
    # later stage of the same compile, which must answer as promptly, and
    # none ends its compile before the interrupt.
    # A hundred thousand plays of 2,000 waves: the planner's walks and the
    # instructions it inserts. Too long for the device, but the error comes
    # only after the planner and the optimiser.
    "wave planner": ('code = "".join("wave w%d = ones(%d);\\n" % (i, 32 + 16 * (i % 50)) for i in range(2000))\n'
                     'code += "".join("playWave(w%d);\\n" % (i % 2000) for i in range(100000))\n'
                     'kwargs = {}', 1.3),
    # Many short-lived variables in a long run-time program: the list of
    # 800,000 entries is joined, then the optimiser's passes, register
    # allocation, the copy of the records and the assembler walk it.
    "program list": (REGISTER_PROGRAM, 2.6),
    "register allocation": (REGISTER_PROGRAM, 3.4),
}


def allowed_delay():
    """0.2 s on an idle machine; more when other work competes for the cores."""
    load = os.getloadavg()[0] / (os.cpu_count() or 1)
    return 0.2 if load < 0.75 else 0.2 + 0.5 * load


@pytest.mark.parametrize("stage", STAGES)
def test_ctrl_c_raises_keyboard_interrupt_promptly_in_every_stage(stage, tmp_path):
    setup, after = STAGES[stage]
    code = CHILD.format(setup=setup.replace("{folder!r}", repr(str(tmp_path))), after=after)
    child = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                           timeout=120)
    assert child.returncode == 0, child.stderr[-2000:]
    lines = child.stdout.splitlines()
    # Nothing else on either stream: a stopped compile prints nothing.
    assert child.stderr == ""
    assert len(lines) == 2 and lines[1] == "then compiled True", child.stdout[-2000:]
    assert lines[0].startswith("interrupted after"), lines[0]
    assert float(lines[0].split()[-1]) <= allowed_delay(), stage
