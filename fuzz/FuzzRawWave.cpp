// Feeds arbitrary bytes to the raw 16-bit wave reader as the content of a
// wave file, then packs the decoded signal as the image writer does for both
// sample formats. Reading must end in a signal or in the compiler's own
// exception; anything else is a finding.

#include "FuzzPrivateFolder.hpp"

#include "driver/WaveFiles.hpp"
#include "image/RawWave.hpp"
#include "support/Exception.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = velora::fuzz::privateFolder().write("wave.raw", data, size);
    try {
        const velora::Signal signal = velora::decodeRawWave(velora::readRawWaveFile(path, 1 << 20));
        if (signal.length != size / 2 || signal.data.size() != signal.length) {
            std::abort();
        }
        for (const auto format : {velora::SampleFormat::eBRENLO, velora::SampleFormat::eDASTRO16}) {
            if (velora::toRawWave(signal, format)->size() != 2 * signal.length) {
                std::abort();
            }
        }
    } catch (const velora::Exception&) {
        // A file that cannot be read: the compile names it.
    }
    return 0;
}
