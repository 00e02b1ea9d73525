"""&& and || whose left operand decides the result while compiling: the right
operand leaves no code and no effects, but is still made a truth, so that it
takes its label number and reports its errors as the operator would."""
import re

import pytest

from elf_sections import Image


def listing(compile_ordo, program):
    elf, extra = compile_ordo(program, "MELKA")
    assert extra["messages"] == ""
    return Image(elf).data(".asm").decode()


@pytest.mark.parametrize("decided", ["(1 == 0) && (x + 1)", "(1 == 1) || (x + 1)"])
def test_right_operand_takes_its_label_number_but_leaves_no_code(compile_ordo, decided):
    text = listing(compile_ordo, f"var x = 3; var t = {decided}; if (t) {{ t = 0; }}")
    # bool0 went to the right operand's truth, which was dropped with its code.
    assert re.findall(r"^(\w+):", text, re.M) == ["end1"]
    assert "bool0" not in text
    assert not re.search(r"addi R\d+, R0, 3\n", text)


@pytest.mark.parametrize("program, messages", [
    ("wave w = ones(4);\nconst s = (1 == 0) && w;",
     ["can't interpret wave as boolean expression", "can't apply bitwise AND on a cvar and a notype variable"]),
    ("wave w = ones(4);\nconst s = (1 == 1) || w;",
     ["can't interpret wave as boolean expression", "can't apply bitwise OR on a cvar and a notype variable"]),
    ("void f() {}\nvar s = (1 == 0) && f();",
     ["can't interpret notype as boolean expression", "can't apply bitwise AND on a cvar and a notype variable"]),
])
def test_right_operand_reports_its_errors(compile_ordo, program, messages):
    with pytest.raises(RuntimeError) as error:
        compile_ordo(program, "MELKA")
    report = str(error.value).removeprefix("Compilation failed: ").splitlines()
    errors = [line for line in report if line.startswith("Compiler Error")]
    assert errors == [f"Compiler Error (line: 2): {message}" for message in messages]
