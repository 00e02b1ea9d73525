/*
 * Registers wave files with the front table. Every given path is remembered for the image's
 * arguments section, and the files collected from those paths are walked in order, with a stop
 * check before each one. Each file is registered by its extension.
 */
#include "driver/AWGCompilerImpl.hpp"

#include "driver/WaveFiles.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
#include "support/Logging.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "wavetable/WavetableFront.hpp"

#include <iostream>

namespace velora {

void AWGCompilerImpl::loadWaveFiles(const std::vector<std::string>& paths)
{
    const CancelScope cancelScope(cancel);
    waveFileNames.insert(waveFileNames.end(), paths.begin(), paths.end());
    // A folder may hold hundreds of thousands of files: each asks to stop.
    KeptAfterStop<std::vector<std::string>> files(collectWaveFiles(paths, config.waveCacheDir, std::cerr));
    front->reserveWaves(files->size());
    for (const std::string& path : *files) {
        stopIfCancelled();
        const WaveFileName file = splitWaveFileName(path);
        // CSV and text waves are only registered here and read later; raw waves are read now,
        // limited to maxElfSize bytes, or without limit when that is 0.
        if (file.extension == ".csv" || file.extension == ".txt") {
            front->newFileWaveform(file.name, path, Waveform::eCSV);
        } else if (file.extension == ".bin" || file.extension == ".wave") {
            const uint64_t limit = config.maxElfSize != 0 ? config.maxElfSize : UINT64_MAX;
            front->newFileWaveformWithSignal(file.name, decodeRawWave(readRawWaveFile(path, limit)), path,
                                             Waveform::eRAW);
        } else if (file.extension == ".bin16" || file.extension == ".wave16") {
            // 16-bit files only log a warning and register nothing; other extensions are skipped
            // silently.
            VELORA_LOG(logging::Severity::warning)
                << "Attempting to load waveform file in VESKA sample format. Not yet implemented!";
        }
    }
}

}  // namespace velora
