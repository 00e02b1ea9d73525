#include "driver/AWGCompilerImpl.hpp"

#include "driver/WaveFiles.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "support/Logging.hpp"
#include "wavetable/WavetableFront.hpp"

#include <fstream>
#include <iostream>
#include <iterator>

namespace velora {

namespace {

bool readWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

void AWGCompilerImpl::loadWaveFiles(const std::vector<std::string>& paths)
{
    waveFileNames.insert(waveFileNames.end(), paths.begin(), paths.end());
    const std::vector<std::string> files = collectWaveFiles(paths, config.waveCacheDir, std::cerr);
    for (const std::string& path : files) {
        if (const auto hook = cancel.lock(); hook && hook->poll()) {
            return;
        }
        const WaveFileName file = splitWaveFileName(path);
        if (file.extension == ".csv" || file.extension == ".txt") {
            front->newFileWaveform(file.name, path, Waveform::eCSV);
        } else if (file.extension == ".bin" || file.extension == ".wave") {
            std::string bytes;
            if (!readWholeFile(path, bytes)) {
                VELORA_THROW(VLAWGCompilerException(ErrorMessages::format(msg::kWaveformDoesNotExist, path)));
            }
            front->newFileWaveformWithSignal(file.name, decodeRawWave(bytes), path, Waveform::eRAW);
        } else if (file.extension == ".bin16" || file.extension == ".wave16") {
            VELORA_LOG(logging::Severity::warning)
                << "Attempting to load waveform file in VESKA sample format. Not yet implemented!";
        }
    }
}

}  // namespace velora
