// Feeds arbitrary program text through the compile entry, as compile_ordo
// does, on the device form that the first byte picks (FuzzProgramInput.hpp).

#include "FuzzPrivateFolder.hpp"
#include "FuzzProgramInput.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Keeps the compile away from the user's own folders.
    static const velora::fuzz::ProgramInputCompiler compiler(velora::fuzz::confinedSettingMembers(false));
    compiler.compile(data, size);
    return 0;
}
