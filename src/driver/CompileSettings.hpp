#pragma once

#include "support/AWGCompilerConfig.hpp"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace velora {

// Everything one compile_ordo call asks for, checked and worked out.
struct CompileSettings {
    AWGCompilerConfig config;
    // The name embedded in the image.
    std::string elfFileName = "output";
    boost::filesystem::path waveFolder;
    // Wave files and folders to load, in order.
    std::vector<std::string> waveList;
    // The largest image the target accepts.
    uint64_t maxElfSize = 0;
};

// The default folder of wave files: the user's documents folder, then
// Orvenna/Quillet/Atrium/awg/waves. Throws velora::Exception without a home.
boost::filesystem::path defaultWaveFolder();

// Checks the keyword settings (a JSON object text), works out the AWG kind
// of the device type, options and sequencer, and fills the settings. Keyword
// errors throw velora::Exception with code 0x801F, the first failing check
// winning; so do a NUL in the device type, the options or a path or file
// name, and an index beyond a 32-bit int; the device model's own errors pass
// through.
CompileSettings makeCompileSettings(const std::string& devtype, const std::string& optionsText, uint64_t index,
                                    const std::string& kwargsJson);

}  // namespace velora
