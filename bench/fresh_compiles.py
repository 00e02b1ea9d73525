#!/usr/bin/env python3
"""Measures one program's compile in fresh processes, for the benches that
compare sizes or builds: run as a script, it is the child that compiles a
file a few times and prints, as JSON, the least CPU time of the compiling
thread (a busy machine inflates it less than the time on the clock).

    python3 bench/fresh_compiles.py <program file> <compiles> <device>
"""
import json
import os
import pathlib
import subprocess
import sys
import time


def command(path, compiles, device):
    return [sys.executable, __file__, str(path), str(compiles), device]


def environment(module_dir):
    """The environment of a child that imports the module from `module_dir`,
    or from where this process's path finds it."""
    return None if module_dir is None else dict(os.environ, PYTHONPATH=str(module_dir))


def least_time(path, device, compiles=1, module_dir=None):
    """The least CPU time of `compiles` compiles in one fresh process."""
    out = subprocess.run(command(path, compiles, device), env=environment(module_dir), check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)["time"]


def callgrind_instructions(command_line, env=None):
    """The instructions a whole process executes, as callgrind counts them."""
    options = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
    done = subprocess.run(options + command_line, env=env, capture_output=True, text=True, check=True)
    for line in reversed(done.stderr.splitlines()):
        if "Collected :" in line:
            return int(line.split(":")[-1])
    raise RuntimeError("callgrind printed no count:\n" + done.stderr[-2000:])


def compile_instructions(path, device, module_dir=None):
    """The instructions one compile executes: a process that compiles once
    less one that does all the same but the compile. Machine load does not
    change it."""
    env = environment(module_dir)
    return (callgrind_instructions(command(path, 1, device), env)
            - callgrind_instructions(command(path, 0, device), env))


def child(path, compiles, device):
    import _ordo_compiler

    code = pathlib.Path(path).read_text()
    times = []
    for _ in range(compiles):
        start = time.thread_time()
        _ordo_compiler.compile_ordo(code, device)
        times.append(time.thread_time() - start)
    print(json.dumps({"time": min(times) if times else 0.0}))


if __name__ == "__main__":
    child(sys.argv[1], int(sys.argv[2]), sys.argv[3])
