"""Ctrl-C in each stage of a compile: KeyboardInterrupt arrives promptly, the
compile stops there (nothing after it runs or prints) and the interpreter goes
on. Each case runs in a child interpreter whose own timer thread sends SIGINT
once the compile is in the stage the program is made to dwell in: at a share
of the compiling thread's CPU time that the same compile took uninterrupted in
the child just before (the least of three), since how long a stage takes
varies too much between machines for a fixed time to land in it, and wall
time with the load. The delay counted is the
compiling thread's CPU time from the signal to KeyboardInterrupt. A child
whose compile ended before the signal says so."""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap

import pytest

CHILD = '''
import os, signal, sys, threading, time
# A shell that starts the suite in the background leaves SIGINT ignored,
# and an interpreter started so never installs its Ctrl-C handler.
signal.signal(signal.SIGINT, signal.default_int_handler)
import _ordo_compiler
{setup}
# Later compiles of a process reuse the memory of those before and run much
# faster (from the third on, a long one touches hardly any fresh page); the
# interrupted one comes after three. The moment and the delay are the
# compiling thread's own CPU time, which other work on the machine stretches
# far less than wall time; a compile that still ends before its moment is
# one more measure, and the next try aims by it.
clock = time.pthread_getcpuclockid(threading.main_thread().ident)
def compile_once():
    started = time.clock_gettime(clock)
    try:
        _ordo_compiler.compile_ordo(code, "LUNDEB4", **kwargs)
    except RuntimeError:
        pass
    return time.clock_gettime(clock) - started
took = [compile_once() for _ in range(3)]
sent = []
def interrupt(due, finished, ended):
    while not finished.is_set():
        if time.clock_gettime(clock) >= due:
            with ended:
                if not finished.is_set():
                    sent.append(time.clock_gettime(clock))
                    os.kill(os.getpid(), signal.SIGINT)
            return
        time.sleep(0.001)
for attempt in range(5):
    # No signal goes once the compile has ended, so that none lands after
    # the handler below.
    finished, ended = threading.Event(), threading.Lock()
    timer = threading.Thread(target=interrupt,
                             args=(time.clock_gettime(clock) + {share} * min(took), finished, ended))
    timer.start()
    try:
        spent = compile_once()
        with ended:
            finished.set()
        timer.join()
        took.append(spent)
    except KeyboardInterrupt:
        print("interrupted after", time.clock_gettime(clock) - sent[0], flush=True)
        finished.set()
        timer.join()
        break
else:
    print("compiled before the interrupt, which was due after %.3f s of a compile that took %.3f s"
          % ({share} * min(took[:-1]), min(took)), flush=True)
elf, _ = _ordo_compiler.compile_ordo("wave w = ones(64); playWave(w);", "LUNDEB4")
print("then compiled", len(elf) > 0)
'''

# Each program spends nearly all its compile in its stage, from the start
# on, so a share of the compile lands in it on any machine, fast or slow.
STAGES = {
    "parser": ('code = "var x = 1;\\n" * 3000000 + "}"\nkwargs = {}', 0.3),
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
}

REGISTER_PROGRAM = (
    'code = "".join("var a%d = getUserReg(%d);\\nsetUserReg(%d, a%d + 3);\\n" % (i, i % 16, i % 16, i)\n'
    '               for i in range(50000))\n'
    'kwargs = {}')

# The stages after evaluation, with the share of the whole compile at which
# the stage runs. Both programs are too long for the device, but the error
# comes only after the optimiser.
LATE_STAGES = {
    # Fifty thousand plays of 2,000 waves: the planner's walks and the
    # instructions it inserts run from about a quarter to three fifths of
    # the compile.
    "wave planner": ('code = "".join("wave w%d = ones(%d);\\n" % (i, 32 + 16 * (i % 50)) for i in range(2000))\n'
                     'code += "".join("playWave(w%d);\\n" % (i % 2000) for i in range(50000))\n'
                     'kwargs = {}', 0.35),
    # Many short-lived variables in a long run-time program: the list of
    # 400,000 entries is joined from about half to two thirds of the
    # compile and register allocation from about seven to eight tenths; the
    # shares stay early in each, as one compile may run faster than the one
    # measured.
    "program list": (REGISTER_PROGRAM, 0.5),
    "register allocation": (REGISTER_PROGRAM, 0.68),
}


def sanitizer_factor():
    """3 for a module built with the address sanitizer, whose checks slow
    every loop between two asks and every free after the stop; else 1."""
    with open("/proc/self/maps") as maps:
        return 3 if "libasan" in maps.read() else 1


def allowed_delay():
    """0.2 s of the compiling thread's CPU time."""
    return 0.2 * sanitizer_factor()


def hang_guard(seconds):
    """The time a child may take before it counts as hung: a sanitized
    module runs each of its compiles several times slower, and a loaded
    machine slower again."""
    return seconds * sanitizer_factor()


def interrupt_in_child(setup, share, tmp_path):
    return delay_in_child(CHILD.format(setup=setup.replace("{folder!r}", repr(str(tmp_path))), share=share))


def delay_in_child(code):
    """Runs a child that compiles, is interrupted and compiles again, and
    returns the delay it reports."""
    child = subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                           timeout=hang_guard(300))
    assert child.returncode == 0, child.stderr[-2000:]
    lines = child.stdout.splitlines()
    assert lines, child.stderr[-2000:]
    # Not a fault of the compile but of the test: the program no longer
    # dwells in its stage long enough on this machine.
    assert not lines[0].startswith("compiled before the interrupt"), lines[0]
    # Nothing else on either stream: a stopped compile prints nothing.
    assert child.stderr == ""
    assert len(lines) == 2 and lines[1] == "then compiled True", child.stdout[-2000:]
    assert lines[0].startswith("interrupted after"), lines[0]
    return float(lines[0].split()[-1])


@pytest.mark.parametrize("stage", STAGES)
def test_ctrl_c_raises_keyboard_interrupt_promptly_in_every_stage(stage, tmp_path):
    setup, share = STAGES[stage]
    assert interrupt_in_child(setup, share, tmp_path) <= allowed_delay(), stage


@pytest.mark.parametrize("stage", LATE_STAGES)
def test_ctrl_c_is_prompt_in_the_stages_after_evaluation(stage, tmp_path):
    setup, share = LATE_STAGES[stage]
    assert interrupt_in_child(setup, share, tmp_path) <= allowed_delay(), stage


# The compiling thread's own CPU time from the signal to KeyboardInterrupt,
# which other work on the machine cannot inflate. The moment is not a time but
# how far the compile has read the wave file, which the position of its file
# descriptor shows: a helper thread watches it and sends SIGINT once the
# reader has fetched the line after the first `lines_read` lines, or once the
# file is closed again (None).
CPU_CHILD = '''
import os, signal, threading, time
signal.signal(signal.SIGINT, signal.default_int_handler)
import _ordo_compiler
folder = {folder!r}
path = os.path.join(folder, "big.csv")
line = "0.25,0.5\\n"
with open(path, "w") as f:
    f.write(line * {lines})
code = 'wave w = cut("big", 0, 1); playWave(w);'
clock = time.pthread_getcpuclockid(threading.main_thread().ident)

def position():
    for fd in os.listdir("/proc/self/fd"):
        try:
            if os.readlink("/proc/self/fd/" + fd) == path:
                with open("/proc/self/fdinfo/" + fd) as info:
                    return int(info.readline().split()[1])
        except OSError:
            pass
    return None

def reached(at, opened, lines_read):
    if lines_read is None:
        return opened and at is None
    return at is not None and at > lines_read * len(line)

sent = []
done = threading.Event()
def interrupt(lines_read):
    opened = False
    while not done.wait(0.0005):
        at = position()
        opened = opened or at is not None
        if reached(at, opened, lines_read):
            sent.append(time.clock_gettime(clock))
            os.kill(os.getpid(), signal.SIGINT)
            return
helper = threading.Thread(target=interrupt, args=({lines_read},))
helper.start()
try:
    _ordo_compiler.compile_ordo(code, "LUNDEB4", wavepath=folder, waveforms="big.csv")
    print("compiled before the interrupt")
except KeyboardInterrupt:
    print("interrupted after", time.clock_gettime(clock) - sent[0], flush=True)
done.set()
helper.join()
elf, _ = _ordo_compiler.compile_ordo("wave w = ones(64); playWave(w);", "LUNDEB4")
print("then compiled", len(elf) > 0)
'''

# Three million lines of two columns. While reading, the list of lines grows
# and moves its entries whenever its length reaches a power of two; the
# signal comes as the largest such growth starts, and after reading, while
# the lines are converted, the wave is cut and the rest of the compile runs.
CSV_CUT_MOMENTS = {"list of lines grows": 1 << 21, "file read": None}


@pytest.mark.parametrize("moment", CSV_CUT_MOMENTS)
def test_ctrl_c_in_cut_of_a_large_csv_wave_takes_little_cpu_time(moment, tmp_path):
    code = CPU_CHILD.format(folder=str(tmp_path), lines=3000000, lines_read=CSV_CUT_MOMENTS[moment])
    assert delay_in_child(code) <= 0.2 * sanitizer_factor(), moment


# SIGINT at shares of the compiling thread's own CPU time of an uninterrupted
# compile (the fastest of two), which other work on the machine cannot
# shift: each lands in another stage, and each is answered within the bound
# in that thread's CPU time, the freeing of what the stopped compile built
# included. A compile that ends before its signal says so.
SHARES_CHILD = '''
import os, signal, threading, time
signal.signal(signal.SIGINT, signal.default_int_handler)
import _ordo_compiler
{setup}
clock = time.pthread_getcpuclockid(threading.main_thread().ident)
def cpu():
    return time.clock_gettime(clock)
def compile_once():
    try:
        _ordo_compiler.compile_ordo(code, "LUNDEB4", **kwargs)
    except RuntimeError:
        pass
took = []
for _ in range(2):
    started = cpu()
    compile_once()
    took.append(cpu() - started)
for share in {shares}:
    sent = []
    done = threading.Event()
    # No signal goes once the compile has ended, so that none lands after
    # the handler below.
    ended = threading.Lock()
    started = cpu()
    def interrupt():
        while not done.wait(0.0005):
            if cpu() - started >= share * min(took):
                with ended:
                    if not done.is_set():
                        sent.append(cpu())
                        os.kill(os.getpid(), signal.SIGINT)
                return
    helper = threading.Thread(target=interrupt)
    helper.start()
    try:
        compile_once()
        with ended:
            done.set()
        print("ended", share, flush=True)
    except KeyboardInterrupt:
        print("interrupted after", cpu() - sent[0], flush=True)
    done.set()
    helper.join()
elf, _ = _ordo_compiler.compile_ordo("wave w = ones(64); playWave(w);", "LUNDEB4")
print("then compiled", len(elf) > 0)
'''

# A folder of this many empty wave files: every file becomes a wave of both
# wave tables, whose freeing at the end of a compile takes a good part of a
# second when it does not ask.
MANY_FILES = 300000


@pytest.fixture(scope="module")
def folder_of_many_files(tmp_path_factory):
    """A folder of MANY_FILES empty wave files, made once for the module; in
    memory (/dev/shm) where the system has such a place, as making as many
    files on a disk takes a minute."""
    in_memory = "/dev/shm"
    if os.path.isdir(in_memory) and os.access(in_memory, os.W_OK):
        folder = tempfile.mkdtemp(prefix="ordo-wave-folder-", dir=in_memory)
    else:
        folder = str(tmp_path_factory.mktemp("wave-folder"))
    try:
        for i in range(MANY_FILES):
            os.close(os.open(os.path.join(folder, "w%06d.csv" % i), os.O_CREAT | os.O_WRONLY, 0o644))
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)


SHARES_PROGRAMS = {
    # Millions of records moved from list to list and into the program's
    # pieces, a graph of as many nodes, all freed when the compile stops.
    "unrolled loop": ('code = "var n = 0;\\nfor (cvar i = 0; i < 131073; i++) { n += i % 7; setUserReg(i % 16, n); '
                      'setUserReg((i + 1) % 16, n + 1); setUserReg((i + 2) % 16, n + 2); }\\n"\nkwargs = {}'),
    # The whole folder is listed and every file becomes a wave of both wave
    # tables.
    "wave folder of many files": ('code = "wave w = ones(64); playWave(w);"\n'
                                  'kwargs = dict(wavepath={folder!r}, waveforms=None)'),
    # The generator hands both names one wave of 16 million samples; the
    # store sets one apart into a copy of all of them, in fresh pages.
    "store that sets a long wave apart": ('code = "wave a = sine(16000000, 1, 0, 7);\\nwave b = sine(16000000, 1, 0, 7);'
                                          '\\nb[0] = 0.5;"\nkwargs = {}'),
    # The branch not taken makes 100,000 waves, which its end takes back.
    "end of a pass that made many waves": ('code = "if (0) {\\n  for (cvar i = 0; i < 100000; i++) '
                                           '{ wave x = sine(32, 1, i, 1); }\\n} else { wait(1); }\\n'
                                           'wave v = ones(64);\\nplayWave(v);"\nkwargs = {}'),
}


@pytest.mark.parametrize("program", SHARES_PROGRAMS)
def test_ctrl_c_takes_little_cpu_time_at_any_moment_of_a_long_compile(program, folder_of_many_files):
    setup = SHARES_PROGRAMS[program].replace("{folder!r}", repr(folder_of_many_files))
    # The last shares land in the freeing of what the compile built, or
    # after the compile has ended.
    code = SHARES_CHILD.replace("{setup}", setup).replace("{shares}", "(0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 0.95, 1.0)")
    child = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=hang_guard(600))
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stderr == ""
    lines = child.stdout.splitlines()
    assert lines[-1] == "then compiled True", child.stdout[-2000:]
    delays = [float(line.split()[-1]) for line in lines[:-1] if line.startswith("interrupted after")]
    # The signals due in the first half land while the compile runs.
    assert len(delays) >= 3, lines
    assert max(delays) <= 0.2 * sanitizer_factor(), lines


# Python runs a signal handler, and so raises KeyboardInterrupt, only when a
# poll of the compile lets it: the longest stretch of the compiling thread's
# CPU time without one is the longest a Ctrl-C waits, at any moment from the
# compile's start to its end, the freeing of all it built included. The
# kernel sends the child a signal at every millisecond of its CPU time, and
# the handler notes when it runs; each compile after the first is measured.
GAPS_CHILD = '''
import os, signal, threading, time
import _ordo_compiler
{setup}
clock = time.pthread_getcpuclockid(threading.main_thread().ident)
def cpu():
    return time.clock_gettime(clock)
ran = []
def note(signum, frame):
    ran.append(cpu())
signal.signal(signal.SIGPROF, note)
# Reads and waits of the compile go on where the signal lands.
signal.siginterrupt(signal.SIGPROF, False)
def compile_once():
    try:
        _ordo_compiler.compile_ordo(code, "LUNDEB4", **kwargs)
    except RuntimeError:
        pass
compile_once()
for _ in range(2):
    ran.clear()
    signal.setitimer(signal.ITIMER_PROF, 0.001, 0.001)
    started = cpu()
    compile_once()
    ended = cpu()
    signal.setitimer(signal.ITIMER_PROF, 0)
    moments = [started] + [moment for moment in ran if moment <= ended] + [ended]
    gaps = [later - earlier for earlier, later in zip(moments, moments[1:])]
    longest = max(range(len(gaps)), key=gaps.__getitem__)
    print("%.4f at %.3f of %.3f" % (gaps[longest], moments[longest] - started, ended - started), flush=True)
'''

# Two unrolled loops of short bodies, each growing its list a few records at
# a time to almost a million, the first list alive while the second grows
# into fresh pages; the program is refused as too long once its line table,
# for 1.8 million instructions, is made.
LONG_RUNS_PROGRAM = ('code = "var n = 0;\\nfor (cvar j = 0; j < 2; j++) { for (cvar i = 0; i < 131073; i++) '
                     '{ n += i; setUserReg(i % 16, n); } }\\n"\nkwargs = {}')

# Three such loops: the wave planner then keeps a record for every node of
# a graph as long as the program and inserts into a list of millions of
# entries, whose tables by entry fill megabytes of fresh pages, before the
# program is refused as too long.
PLANNED_LONG_RUNS_PROGRAM = LONG_RUNS_PROGRAM.replace("j < 2", "j < 3")

# A branch not taken that makes 300,000 waves: the wave table, its look-ups
# and the journal of the pass grow to hundreds of thousands of entries, the
# pass's end takes every wave back, and the compile's end frees what the
# look-ups kept of them.
MANY_WAVES_OF_A_PASS_PROGRAM = ('code = "if (0) {\\n  for (cvar j = 0; j < 3; j++) { for (cvar i = 0; i < 100000; i++) '
                                '{ wave x = sine(32, 1, i + 100000 * j, 1); } }\\n} else { wait(1); }\\n'
                                'wave v = ones(64);\\nplayWave(v);\\n"\nkwargs = {}')

GAPS_PROGRAMS = dict(SHARES_PROGRAMS, **{name: LATE_STAGES[name][0] for name in ("wave planner", "program list")},
                     **{"long runs of records in an over-long program": LONG_RUNS_PROGRAM,
                        "wave planner of an over-long program": PLANNED_LONG_RUNS_PROGRAM,
                        "end of a pass that made 300,000 waves": MANY_WAVES_OF_A_PASS_PROGRAM})


@pytest.mark.parametrize("program", GAPS_PROGRAMS)
def test_python_runs_its_signal_handlers_within_the_bound_at_every_moment_of_a_long_compile(program,
                                                                                           folder_of_many_files):
    setup = GAPS_PROGRAMS[program].replace("{folder!r}", repr(folder_of_many_files))
    child = subprocess.run([sys.executable, "-c", GAPS_CHILD.replace("{setup}", setup)], capture_output=True,
                           text=True, timeout=hang_guard(600))
    assert child.returncode == 0, child.stderr[-2000:]
    assert child.stderr == ""
    lines = child.stdout.splitlines()
    assert len(lines) == 2, child.stdout
    for line in lines:
        assert float(line.split()[0]) <= allowed_delay(), lines
