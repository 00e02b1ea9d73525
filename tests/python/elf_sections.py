"""Reads an image back with pyelftools, independently of the compiler."""
import io

from elftools.elf.elffile import ELFFile

# Sections libelf adds of its own.
_OWN = {"", ".shstrtab"}


class Image:
    def __init__(self, elf_bytes):
        self.elf = ELFFile(io.BytesIO(elf_bytes))
        self.sections = [s for s in self.elf.iter_sections() if s.name not in _OWN]

    @property
    def names(self):
        return [s.name for s in self.sections]

    def section(self, name):
        section = self.elf.get_section_by_name(name)
        assert section is not None, f"no section {name}"
        return section

    def data(self, name):
        return self.section(name).data()

    @property
    def segments(self):
        return list(self.elf.iter_segments())
