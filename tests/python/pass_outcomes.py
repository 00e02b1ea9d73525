"""What a compile gives, for comparing programs that differ by a pass whose
effects must not be kept."""
from elf_sections import Image
from program_words import compile_for

# Sections that hold the program's text, its listing or its lines: the
# compared programs differ there by their very text.
TEXTUAL = {".c", ".asm", ".linenr"}


def outcome(compile_ordo, program, device, leave_out=()):
    """Every section but the textual ones and `leave_out`, and the messages;
    or the failure."""
    try:
        elf, extra = compile_for(compile_ordo, program, device)
    except RuntimeError as error:
        return "failed", str(error)
    image = Image(elf)
    skipped = TEXTUAL | set(leave_out)
    return {s.name: s.data() for s in image.sections if s.name not in skipped}, extra["messages"]
