// Feeds arbitrary bytes to the CSV wave reader as the content of a wave file:
// plain columns, time/value pairs and a time column with value columns alike.
// The first byte picks the AWG kind, which decides how integer cells are read.
// Reading must end in a wave or a CsvException; anything else is a finding.

#include "FuzzPrivateFolder.hpp"

#include "image/CachedParser.hpp"
#include "image/CsvException.hpp"
#include "image/RawWave.hpp"
#include "support/DeviceConstants.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kAwgKinds[] = {1, 2, 4, 8, 16, 32};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const velora::DeviceConstants constants = velora::getDeviceConstants(velora::AwgDeviceType::VESKA);
    const int awgKind = kAwgKinds[data[0] % std::size(kAwgKinds)];
    const std::string path = velora::fuzz::privateFolder().write("wave.csv", data + 1, size - 1);

    auto wave = std::make_shared<velora::Waveform>("w", velora::Waveform::eCSV, constants);
    wave->fileName = std::make_shared<velora::Waveform::File>(path);
    velora::CachedParser parser(0, "");
    try {
        parser.parse(wave, awgKind);
    } catch (const velora::CsvException&) {
        // The compile reports it as the file's error.
        return 0;
    }
    const velora::Signal& signal = wave->signal;
    if (signal.data.size() != signal.length * signal.channels) {
        std::abort();
    }
    // What the image writer does next with the samples.
    for (const auto format : {velora::SampleFormat::eBRENLO, velora::SampleFormat::eDASTRO16}) {
        (void)velora::toRawWave(signal, format)->size();
    }
    return 0;
}
