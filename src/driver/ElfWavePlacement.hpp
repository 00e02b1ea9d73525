#pragma once

namespace velora {

class ElfWriter;
class WavetableIR;
struct AWGCompilerConfig;

// Absolute placement: the used waves that are loaded and have samples, in
// address order, each after a zero gap (rounded down to the wave's
// alignment) from the end of the previous one.
void writeWavesToElfAbsolute(const AWGCompilerConfig& config, const WavetableIR& table, ElfWriter& writer);

// Mapped placement: every used wave in wave-index order without gaps; a
// reserve-only wave occupies memory but no file bytes.
void writeWavesToElfMapped(const AWGCompilerConfig& config, const WavetableIR& table, ElfWriter& writer);

}  // namespace velora
