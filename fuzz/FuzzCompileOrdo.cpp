// Feeds arbitrary program text through the compile entry, as compile_ordo
// does, on a fixed device. Every failure must arrive as an exception that the
// Python binding maps; anything else (a crash, a sanitizer report, a hang or
// an exception of no standard type) is a finding.

#include "FuzzPrivateFolder.hpp"

#include "driver/CompileOrdo.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Keeps the compile away from the user's own folders.
    static const std::string settings = velora::fuzz::confinedCompileSettings(false);
    const std::string code(reinterpret_cast<const char*>(data), size);
    try {
        velora::compileOrdo(code, "LUNDEB4", "", 0, settings);
    } catch (const std::exception&) {
        // Reaches Python as an exception of its own kind.
    } catch (...) {
        // Would reach Python only as "Caught an unknown exception!".
        std::abort();
    }
    return 0;
}
