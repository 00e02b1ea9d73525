"""Every kind of pass whose effects must not be kept, wherever it stands,
with every kind of effect made in it directly or through a user call: the
program compares whole with the program without the pass. The trials,
whose statements also run for real, compare with their written-out form."""
import pytest

from pass_outcomes import outcome
from program_words import MELKA, VESKA

VESKA_PARO = (VESKA[0], {**VESKA[1], "options": "PARO"})

# (name, declarations before, the effect's statement, what the program does
# afterwards that shows the effect, device, whether the statement emits
# instructions). In a trial the statement runs for real as well: what shows
# a claim or a wave's name taken a second time then refuses the program, so
# the trials end with "wait(1);" instead, and give the index without a name,
# which a repeat gives twice.
EFFECTS = [
    ("cvar", "cvar g = 3;", "g = 7;", "wait(g);", MELKA, False),
    ("string", 'string s = "abc";', 's = "xyz";', "info(s);", MELKA, False),
    ("wave name", "wave w = ones(32);\nwave z = zeros(32);", "w = z;", "playWave(w);", MELKA, False),
    ("new wave", "wave w = ones(32);", "w = zeros(32);", "playWave(w);", MELKA, False),
    ("wave sample", "wave w = ones(32);", "w[3] = 0.5;", "playWave(w);", MELKA, False),
    ("sample of a source", "wave w = ones(32);\nwave v = scale(w, 0.5);", "w[3] = 0.5;",
     "playWave(scale(w, 0.5));", MELKA, False),
    ("set apart", "wave w = ones(32);\nwave u = ones(32);", "u[3] = 0.5;", "playWave(w);\nplayWave(u);", MELKA,
     False),
    ("node", "", 'setInt("sigouts/0/on", 1);', "wait(1);", MELKA, True),
    ("claim", "", "waitDIOTrigger();", "waitTandemTrigger();", VESKA, True),
    ("random draw", "", "randomUniform(64);", "playWave(randomUniform(64));", MELKA, False),
    ("wave index", "wave w = ones(32);", 'assignWaveIndex(w, 5, "x");', 'assignWaveIndex(w, 5, "x");', MELKA, True),
    # A store blocks the wave and the waves made from it for reuse: after the
    # pass they are reused again, until a store outside it blocks them.
    ("waves made from", "wave w = ones(32);\nwave v = scale(w, 0.5);", "w[3] = 0.5;",
     "playWave(scale(w, 0.5));\nw[1] = 0.75;\nplayWave(scale(w, 0.5));", MELKA, False),
    # A copy that an index set apart stands for its wave until it is renamed:
    # the play after builds nothing new.
    ("copy's name", "wave w = ones(32);\nwave u = ones(32);\nplayWave(w, u);\nassignWaveIndex(w, 5);",
     'assignWaveIndex(w, 5, "x");', "playWave(w, u);", MELKA, True),
    # The option's claim shows in the image's required options.
    ("device option", "", "resetOscPhase();", "wait(1);", VESKA_PARO, True),
]
SHOWN_ONLY_OUTSIDE_TRIALS = {"claim", "wave index", "copy's name"}

# The helpers a call reaches the effect through: one per kind of place a
# call stands in. Their definitions are passes too, so a program that calls
# none compares with blank lines in their place, where a definition's
# effect left behind shows (and would hide one the pass left behind).
HELPERS = ("void eff() {{\n  {0}\n}}\n"
           "const effv() {{\n  {0}\n  return 1;\n}}\n"
           "cvar effc() {{\n  {0}\n  return 1;\n}}\n")

# Passes around a statement: the statement, and what stands there without it.
STATEMENT_PASSES = {
    "definition": "void h() {{\n{}\n}}",
    "untaken branch": "if (0) {{\n{}\n}} else {{\n  wait(2);\n}}",
    "unselected case": "switch (1) {{\n  case 0:\n{}\n  case 1:\n    wait(2);\n}}",
}
NO_STATEMENT = "cvar nothing = 0;"
# Passes around a value: through the helper returning 1, and 1 itself.
VALUE_PASSES = {
    "decided conditional": "cvar q = 1 ? 2 : {};",
    "decided and": "cvar q = 0 && {};",
    "decided or": "cvar q = 1 || {};",
}

# Where the pass stands; "{}" is the pass.
PLACEMENTS = {
    "top level": "{}",
    "block": "{{\n{}\n}}",
    "unrolled loop": "for (cvar i = 0; i < 1; i++) {{\n{}\n}}",
    "taken if": "if (1) {{\n{}\n}}",
    "called function": "void host() {{\n{}\n}}\nhost();",
    "another pass": "if (0) {{\n{}\n}} else {{\n  wait(3);\n}}",
}


def program(before, helper_effect, placement, part, after, helpers=True):
    defined = HELPERS.format(helper_effect)
    if not helpers:
        defined = "\n" * defined.count("\n")
    return f"{before}\n{defined}{PLACEMENTS[placement].format(part)}\n{after}\n"


def check_same(compile_ordo, with_pass, without, device, leave_out=()):
    got = outcome(compile_ordo, with_pass, device, leave_out)
    wanted = outcome(compile_ordo, without, device, leave_out)
    assert wanted[0] != "failed", wanted[1]
    assert got == wanted


def effect_cases(through_call_only=False, trial=False):
    for name, before, statement, after, device, emits in EFFECTS:
        if trial and name in SHOWN_ONLY_OUTSIDE_TRIALS:
            after = "wait(1);"
            statement = statement.replace(', "x"', "")
        for through_call in (True,) if through_call_only else (False, True):
            yield pytest.param(before, statement, after, device, emits, through_call,
                               id=f"{name}{' through a call' if through_call else ''}")


def placements_for(kind):
    # A function is defined at the top level only.
    return ["top level"] if kind == "definition" else list(PLACEMENTS)


@pytest.mark.parametrize("kind, placement", [(k, p) for k in STATEMENT_PASSES for p in placements_for(k)])
@pytest.mark.parametrize("before, statement, after, device, emits, through_call", effect_cases())
def test_a_statement_pass_leaves_nothing(compile_ordo, kind, placement, before, statement, after, device, emits,
                                         through_call):
    made = "eff();" if through_call else statement
    with_pass = program(before, statement, placement, STATEMENT_PASSES[kind].format(made), after)
    without = program(before, statement, placement, STATEMENT_PASSES[kind].format(NO_STATEMENT), after, False)
    check_same(compile_ordo, with_pass, without, device)


@pytest.mark.parametrize("kind, placement", [(k, p) for k in VALUE_PASSES for p in PLACEMENTS])
@pytest.mark.parametrize("before, statement, after, device, emits, through_call", effect_cases(True))
def test_a_value_not_taken_leaves_nothing(compile_ordo, kind, placement, before, statement, after, device, emits,
                                          through_call):
    with_pass = program(before, statement, placement, VALUE_PASSES[kind].format("effv()"), after)
    without = program(before, statement, placement, VALUE_PASSES[kind].format("1"), after, False)
    check_same(compile_ordo, with_pass, without, device)


@pytest.mark.parametrize("placement", list(PLACEMENTS))
@pytest.mark.parametrize("before, statement, after, device, emits, through_call", effect_cases(trial=True))
def test_a_repeat_trial_leaves_nothing(compile_ordo, placement, before, statement, after, device, emits,
                                       through_call):
    made = "eff();" if through_call else statement
    with_trial = program(before, statement, placement, f"repeat (2) {{ {made} }}", after)
    if not emits:
        # A body of compile-time work unrolls: its two passes written out.
        check_same(compile_ordo, with_trial, program(before, statement, placement, f"{{ {made} }} {{ {made} }}",
                                                    after, through_call), device)
        return
    # A body with instructions is a loop, whose body runs once: as the loop
    # on a run-time count, which has no trial, but for the loop's head.
    counted = program("var n = 2;\n" + before, statement, placement, f"repeat (n) {{ {made} }}", after, through_call)
    with_trial = program("var n = 2;\n" + before, statement, placement, f"repeat (2) {{ {made} }}", after)
    check_same(compile_ordo, with_trial, counted, device, leave_out={".text"})


@pytest.mark.parametrize("placement", list(PLACEMENTS))
@pytest.mark.parametrize("before, statement, after, device, emits, through_call", effect_cases(True, trial=True))
def test_a_do_while_trial_leaves_nothing(compile_ordo, placement, before, statement, after, device, emits,
                                         through_call):
    if emits:
        pytest.skip("an unrolled condition's instructions are dropped, unlike those written out")
    # The condition holds at once: the body runs once, then the condition.
    with_trial = program(before, statement, placement, "do { wait(2); } while (effc() < 0);", after)
    written = program(before, statement, placement, "{ wait(2); } cvar once = effc() < 0;", after)
    check_same(compile_ordo, with_trial, written, device)
