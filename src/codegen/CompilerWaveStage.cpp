// The wave stage: places the waves and replaces the play/load placeholders.

#include "codegen/Compiler.hpp"

#include "wavetable/WavetableIR.hpp"

namespace velora {

std::pair<std::vector<Asm>, std::shared_ptr<WavetableIR>> Compiler::runPrefetchPlanner(
    std::shared_ptr<WavetableIR>& wavetableIR, const std::vector<Asm>& program,
    const std::shared_ptr<AsmCommands>& /*asmCommands*/, const Asm& /*loadPlaceholder*/,
    const DeviceConstants& /*deviceConstants*/, const AWGCompilerConfig& /*config*/)
{
    // Until the prefetch planner is in place the program passes unchanged:
    // right for a program without waves, whose placeholders produce nothing.
    tableEntryMask = 0;
    tableEntryFlag = false;
    return {program, wavetableIR};
}

}  // namespace velora
