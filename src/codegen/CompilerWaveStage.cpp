// The waveform stage: places the waves in memory and replaces the play/load
// placeholders by instructions.

#include "codegen/Compiler.hpp"

#include "codegen/WriteFile.hpp"
#include "image/CsvException.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CompilerException.hpp"
#include "support/DeviceConstants.hpp"
#include "support/Exception.hpp"
#include "wavetable/CacheException.hpp"
#include "wavetable/PrefetchPlanner.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableIR.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

namespace velora {

namespace {
constexpr std::string_view kRule = "-----------------------------------------------";
const char* const kWaveUpdateFailed = "Error updating waveforms";
}  // namespace

std::pair<std::vector<Asm>, std::shared_ptr<WavetableIR>> Compiler::runPrefetchPlanner(
    std::shared_ptr<WavetableIR>& wavetableIR, std::vector<Asm> program,
    const std::shared_ptr<AsmCommands>& asmCommands, const Asm& loadPlaceholder,
    const DeviceConstants& deviceConstants, const AWGCompilerConfig& config)
{
    if (config.wavetableFile) {
        writeFile(*config.wavetableFile, boost::json::serialize(wavetableIR->toJson()));
    }
    if (config.reparseAsmList) {
        wavetableIR = WavetableIR::fromJson(wavetableIR->toJson(), deviceConstants,
                                            static_cast<int32_t>(config.waveBase),
                                            static_cast<uint64_t>(config.waveCacheSize), config.waveCacheDir,
                                            cancelCallback);
    }

    PrefetchPlanner planner(config, deviceConstants, asmCommands, loadPlaceholder.node, wavetableIR,
                            warningAtCurrentLine(), cancelCallback);

    // A wave file that cannot be read, or a cache with no room, ends the
    // stage as a compile error, so that the caller sees it in the report.
    auto stopWithError = [this](const std::exception& e, const std::string& exceptionText) {
        error(e.what());
        throw CompilerException(exceptionText);
    };

    try {
        try {
            planner.analyzeGraph();
        } catch (const VLAWGCompilerException& e) {
            error(e.what());
        }

        try {
            wavetableIR->setUsedWaveforms(planner.getUsedWaveforms(static_cast<uint64_t>(config.deviceIndex)));
            wavetableIR->assignWaveIndexImplicit();
            wavetableIR->alignWaveformSizes();
            if (config.fifoPlayMode) {
                wavetableIR->assignWaveformAllocationSizes();
                planner.markFixedWaveforms();
            }
            wavetableIR->allocate(config.devicePropsFlag && config.fifoPlayMode, deviceConstants.mappedWavePlacement);
        } catch (const WavetableException& e) {
            stopWithError(e, kWaveUpdateFailed);
        }

        try {
            planner.planCache();
        } catch (const VLAWGCompilerException& e) {
            // Generating from a half-planned graph would only hide this error
            // behind failures of its own.
            stopWithError(e, e.what());
        }
    } catch (const CsvException& e) {
        stopWithError(e, kWaveUpdateFailed);
    } catch (const CacheException& e) {
        stopWithError(e, kWaveUpdateFailed);
    } catch (const std::filesystem::filesystem_error& e) {
        // The disk cache of converted wave files.
        stopWithError(e, kWaveUpdateFailed);
    }

    if (config.debugFlags & AWGCompilerConfig::kDumpPlannedTree) {
        std::cout << "Generated Tree:\n" << kRule << "\n";
        planner.printTree(nullptr, 0);
    }

    std::vector<Asm> planned;
    try {
        planned = planner.generateAsmList(std::move(program));
    } catch (const VLAWGCompilerException& e) {
        throw CompilerException(e.what());
    } catch (const CacheException& e) {
        // A play whose wave found no place in the cache.
        stopWithError(e, kWaveUpdateFailed);
    }
    tableEntryMask = planner.getTableEntryMask();
    tableEntryFlag = planner.hasTableEntryFlag();
    return {std::move(planned), wavetableIR};
}

}  // namespace velora
