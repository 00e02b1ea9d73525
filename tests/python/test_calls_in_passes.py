"""Helpers that store to names outside them, calls made inside passes whose
effects must not be kept, and trials of loops, each against the program
written out; the lines of what names or reports a line agree."""
import re

import pytest

from elf_sections import Image
from pass_outcomes import outcome
from program_words import MELKA

# (program, the same written out), line for line.
WRITTEN_OUT = [
    pytest.param("cvar i;\nvoid f() {\n  for (i = 0; i < 3; i++) { wait(1); }\n}\nf();\n",
                 "cvar i;\n\nfor (i = 0; i < 3; i++) { wait(1); }\n\n\n", id="a helper's loop counter"),
    pytest.param("cvar g = 1;\nvoid f() {\n  g = 5;\n  wait(100 / (g - 1));\n}\nf();\n",
                 "cvar g = 1;\n\ng = 5;\nwait(100 / (g - 1));\n\n\n", id="a helper computes with its store"),
    pytest.param('string s = "a";\nvoid f() {\n  s = "v=%1%";\n  info(s, 1);\n}\nf();\n',
                 'string s = "a";\n\ns = "v=%1%";\ninfo(s, 1);\n\n\n', id="a helper's string"),
    pytest.param("wave w = ones(32);\ncvar k = 100;\nvoid f() {\n  k = 2;\n  w[k] = 0.5;\n}\nf();\nplayWave(w);\n",
                 "wave w = ones(32);\ncvar k = 100;\n\nk = 2;\nw[k] = 0.5;\n\n\nplayWave(w);\n",
                 id="a helper's index"),
    # A call in a pass leaves nothing, wherever the pass stands.
    pytest.param("cvar k = 10;\nvoid f() { k = k + 1; }\nswitch (1) { case 0: f(); case 1: wait(1); }\n"
                 "setUserReg(1, k);\n",
                 "cvar k = 10;\n\nswitch (1) { case 0: wait(1); case 1: wait(1); }\nsetUserReg(1, k);\n",
                 id="a call in a case not selected"),
    pytest.param("cvar k = 10;\nvoid f() { k = k + 1; }\n"
                 "for (cvar i = 0; i < 1; i++) { if (0) { f(); } else { wait(1); } }\nsetUserReg(1, k);\n",
                 "cvar k = 10;\n\nfor (cvar i = 0; i < 1; i++) { if (0) { wait(1); } else { wait(1); } }\n"
                 "setUserReg(1, k);\n", id="a call in a branch not taken in an unrolled loop"),
    pytest.param("cvar k = 10;\nvoid f() { k = k + 1; }\nif (1) { if (0) { f(); } else { wait(1); } }\n"
                 "setUserReg(1, k);\n",
                 "cvar k = 10;\n\nif (1) { if (0) { wait(1); } else { wait(1); } }\nsetUserReg(1, k);\n",
                 id="a call in a branch not taken in a taken if"),
    pytest.param("cvar k = 10;\nvoid f() { k = k + 1; }\nvoid h(const c) { if (c) { f(); } else { wait(1); } }\n"
                 "h(0);\nsetUserReg(1, k);\n",
                 "cvar k = 10;\n\nvoid h(const c) { if (c) { wait(1); } else { wait(1); } }\nh(0);\nsetUserReg(1, k);\n",
                 id="a call in a branch not taken in a called function"),
    pytest.param('string s = "abc";\nvoid f() { s = "xyz"; }\nif (0) { f(); } else { wait(1); }\ninfo(s);\n',
                 'string s = "abc";\n\nif (0) { wait(1); } else { wait(1); }\ninfo(s);\n',
                 id="a call's string in a branch not taken"),
    pytest.param("wave w = ones(32);\nwave z = zeros(32);\nvoid f() { w = z; }\n"
                 "switch (1) { case 0: f(); case 1: wait(1); }\nplayWave(w);\n",
                 "wave w = ones(32);\nwave z = zeros(32);\n\n"
                 "switch (1) { case 0: wait(1); case 1: wait(1); }\nplayWave(w);\n",
                 id="a call's wave name in a case not selected"),
    pytest.param("wave w = ones(32);\nvoid f() { w = zeros(32); }\n"
                 "switch (1) { case 0: f(); case 1: wait(1); }\nplayWave(w);\n",
                 "wave w = ones(32);\n\nswitch (1) { case 0: wait(1); case 1: wait(1); }\nplayWave(w);\n",
                 id="a call's new wave in a case not selected"),
    # Trials: the condition of a do-while runs once in the loop, the body of
    # a repeat as often as written.
    pytest.param("cvar k = 100;\ncvar g() {\n  k = k + 1;\n  return 1;\n}\n"
                 "do { wait(1); } while (g() < 0);\nsetUserReg(0, k);\n",
                 "cvar k = 100;\ncvar g() {\n  k = k + 1;\n  return 1;\n}\n"
                 "{ wait(1); } cvar once = g() < 0;\nsetUserReg(0, k);\n", id="a do-while condition's call"),
    pytest.param("wave w = zeros(32);\nvoid f() { w[0] = w[0] + 0.25; }\nrepeat (3) { f(); }\nplayWave(w);\n",
                 "wave w = zeros(32);\nvoid f() { w[0] = w[0] + 0.25; }\n{ f(); } { f(); } { f(); }\nplayWave(w);\n",
                 id="a repeat of a call"),
    pytest.param("cvar k = 100;\nconst g() {\n  k = k + 1;\n  return 1;\n}\nrepeat (3) { g(); }\nsetUserReg(0, k);\n",
                 "cvar k = 100;\nconst g() {\n  k = k + 1;\n  return 1;\n}\n{ g(); } { g(); } { g(); }\n"
                 "setUserReg(0, k);\n", id="a repeat of a call that returns"),
]


@pytest.mark.parametrize("program, written_out", WRITTEN_OUT)
def test_a_program_gives_what_it_gives_written_out(compile_ordo, program, written_out):
    wanted = outcome(compile_ordo, written_out, MELKA)
    assert wanted[0] != "failed", wanted[1]
    assert outcome(compile_ordo, program, MELKA) == wanted


def failure_without_lines(compile_ordo, program):
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    return re.sub(r"\(line: \d+\)", "", str(error.value))


@pytest.mark.parametrize("program, written_out", [
    pytest.param("cvar g = 0;\nvoid f() { g += 1; }\nvar r = getUserReg(0);\nwhile (r) {\n  f();\n  r -= 1;\n}\n",
                 "cvar g = 0;\nvar r = getUserReg(0);\nwhile (r) {\n  g += 1;\n  r -= 1;\n}\n",
                 id="in a run-time loop"),
    pytest.param("cvar g = 0;\nvoid f() { g = 1; }\nvar r = getUserReg(0);\nif (r) { f(); }\n",
                 "cvar g = 0;\nvar r = getUserReg(0);\nif (r) { g = 1; }\n", id="in a run-time branch"),
    pytest.param("cvar g = 0;\nvoid f() { g = 1; }\nvoid h() { f(); }\nrepeat (getUserReg(0)) { h(); }\n",
                 "cvar g = 0;\nrepeat (getUserReg(0)) { g = 1; }\n", id="through two calls"),
    # The condition of a run-time do-while stands in the loop.
    pytest.param("cvar k = 100;\nconst g() {\n  k = k + 1;\n  return 1;\n}\ndo { wait(1); } while (g() < 0);\n",
                 "cvar k = 100;\ndo { wait(1); k = k + 1; } while (1 < 0);\n", id="in a run-time loop's condition"),
])
def test_a_store_in_a_call_is_refused_where_written_out_it_is(compile_ordo, program, written_out):
    refused = failure_without_lines(compile_ordo, program)
    assert "can't modify a cvar variable depending on a var" in refused
    assert refused == failure_without_lines(compile_ordo, written_out)


def test_a_call_in_a_run_time_loop_may_store_to_its_own_names(compile_ordo):
    compile_ordo("void f() { cvar own = 0; own = 1; wait(own); }\nvar r = getUserReg(0);\nwhile (r) {\n  f();\n"
                 "  r -= 1;\n}\n", "MELKA")


def test_a_run_time_do_while_tests_the_condition_evaluated_after_the_body(compile_ordo):
    program = ("var more() {\n  playWave(sine(64, 1, 0, 2));\n  return getUserReg(0);\n}\n"
               "do {\n  playWave(ones(32));\n} while (more());\n")
    image = Image(compile_ordo(program, "MELKA")[0])
    assert len([s for s in image.sections if s.name.startswith(".wf")]) == 2


# A function's body line makes a wave in a pass and a different one after
# it: each is reported as the program written out reports it, for which
# the two lie on lines of their own. (function's program, written out)
FUNCTION = "void f(const n, const a) {\n  playWave(rect(n, a));\n}\n"
WAVES_ON_ONE_BODY_LINE = [
    pytest.param(FUNCTION + "switch (1) {\n  case 0: f(12, 0.5);\n  default: f(12, 0.25);\n}\n",
                 "switch (1) {\n  case 0: playWave(rect(12, 0.5));\n  default: playWave(rect(12, 0.25));\n}\n",
                 id="a case not selected"),
    pytest.param(FUNCTION + "if (0) {\n  f(12, 0.5);\n} else {\n  f(12, 0.25);\n}\n",
                 "if (0) {\n  playWave(rect(12, 0.5));\n} else {\n  playWave(rect(12, 0.25));\n}\n",
                 id="a branch not taken"),
    pytest.param(FUNCTION + "void g() {\n  f(12, 0.5);\n}\nf(12, 0.25);\n",
                 "void g() {\n  playWave(rect(12, 0.5));\n}\nplayWave(rect(12, 0.25));\n", id="a definition"),
]


def reported_without_names(compile_ordo, program):
    """The messages without lines and wave names, the code, and the
    samples and table entries of the waves without their names."""
    elf, extra = compile_ordo(program, "MELKA")
    image = Image(elf)
    messages = [re.sub(r"\(line: \d+\)|'__\w+'", "", line) for line in extra["messages"].splitlines()]
    waves = [s.data() for s in image.sections if s.name.startswith(".wf_")]
    entries = re.sub(r'"name":"[^"]*"', "", image.data(".waveforms").decode())
    return messages, image.data(".text"), waves, entries


@pytest.mark.parametrize("program, written_out", WAVES_ON_ONE_BODY_LINE)
def test_a_live_wave_made_on_a_body_line_a_pass_used_keeps_its_warning(compile_ordo, program, written_out):
    got = reported_without_names(compile_ordo, program)
    assert got == reported_without_names(compile_ordo, written_out)
    assert len(got[0]) == 2
