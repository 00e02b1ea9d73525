/*
 * Builds the ELF image of the last compile. writeElf checks for machine code, sets the code base,
 * then adds the waves, the code and the metadata sections to an ElfWriter in that order, and
 * writes through the destination. The string overload wraps the destination overload with a
 * callback that sizes the string. Sections are either copied in with addSection or lent with
 * borrowSection, which points at the driver's own source, listing and code words, so these must
 * not change before write returns.
 */
#include "driver/AWGCompilerImpl.hpp"

#include "builtins/CustomFunctions.hpp"
#include "driver/ElfWavePlacement.hpp"
#include "driver/MetadataSections.hpp"
#include "driver/Version.hpp"
#include "image/ElfWriter.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "wavetable/WaveIndexJson.hpp"
#include "wavetable/WavetableIR.hpp"

#include <cmath>

namespace velora {

void AWGCompilerImpl::writeWaves(ElfWriter& writer) const
{
    // Without a wave table there are no waves to place.
    if (!table) {
        return;
    }
    // The device constants choose between mapped and absolute wave placement.
    if (constants.mappedWavePlacement) {
        writeWavesToElfMapped(config, *table, writer);
    } else {
        writeWavesToElfAbsolute(config, *table, writer);
    }
}

std::string_view AWGCompilerImpl::sourceText() const
{
    // When the given text had carriage returns, the image gets it as given; otherwise the
    // compiler's copy, which is then identical.
    return keepsOriginalText ? std::string_view(originalText) : compiler.compiledText();
}

void AWGCompilerImpl::writeMetadata(ElfWriter& writer, const std::string& elfFileName) const
{
    const std::string_view sourceText = this->sourceText();
    const std::string fileName = metadata::fileName(elfFileName);
    writer.addSection(fileName.data(), fileName.size(), ".filename");
    // The large sections are lent, not copied: the driver keeps the source,
    // the listing and the line table until the image is written.
    if (config.compressSections) {
        writer.addSection(metadata::compressSection(sourceText, elfFileName), ".c");
        writer.addSection(metadata::compressSection(listingText, elfFileName), ".asm");
    } else {
        writer.borrowSection(sourceText, ".c");
        writer.borrowSection(listingText, ".asm");
    }
    writer.borrowSection(metadata::lineTableBytes(lineNumbers), ".linenr");
    if (metadata::usesNodesJson(config.deviceType)) {
        writer.addSection(metadata::nodesJson(compiler.getUsedNodes(), compiler.getNodeUsage()), ".nodes_json");
    } else {
        writer.addSection(metadata::nodes(compiler.getUsedNodes()), ".nodes");
    }
    writer.addSection(metadata::channels(compiler.getChannels()), ".channels");
    // The required sample rate is recorded only when one is configured (not NaN) and the program
    // actually uses the device sample rate.
    if (!std::isnan(config.sampleRate) && compiler.usesDeviceSampleRate()) {
        writer.addSection(metadata::sampleRate(config.sampleRate), ".required_sample_rate");
    }
    // Without a table, the waveforms section still exists and holds an empty index.
    writer.addSection(table ? table->getJsonIndex(config.sampleFormat) : waveIndexJson({}), ".waveforms");
    writer.addSection(metadata::arguments(elfFileName, waveFileNames), ".arguments");

    metadata::TargetVersion target;
    target.kind = config.deviceType;
    target.bitstreamVersion = constants.bitstreamVersion;
    target.externalTriggerSource = compiler.builtins().externalTriggering();
    target.requiredOptions = compiler.builtins().nodes().usedOptions;
    writer.addSection(metadata::versionJson(ownVersion(), target), ".version_json");
    writer.addSection(metadata::versionBin(ownVersion(), target), ".version_bin");
}

void AWGCompilerImpl::writeElf(std::string& out, const std::string& elfFileName)
{
    writeElf(
        [&out](std::size_t size) {
            // Each write resizes `out` to the requested size and hands back its buffer, so
            // whatever `out` held before is replaced.
            out.resize(size);
            return out.data();
        },
        elfFileName);
}

void AWGCompilerImpl::writeElf(const ImageDestination& destination, const std::string& elfFileName)
{
    const CancelScope cancelScope(cancel);
    // Checked before any work, so a compile that was asked to stop does not produce an image.
    stopIfCancelled();
    const std::vector<uint32_t>& words = assembler.getMachineCode();
    // No machine code, before any compile or after a compile that assembled nothing, means there
    // is nothing to write.
    if (words.empty()) {
        VELORA_THROW(VLAWGCompilerException(ErrorMessages::format(msg::kNothingToWrite)));
    }
    ElfWriter writer(2);
    writer.setCodeBase(config.waveBase);
    writeWaves(writer);
    writer.borrowCode(words);
    writeMetadata(writer, elfFileName);
    // A destination that cannot take the image is reported under the ELF file name.
    if (!writer.write(destination)) {
        VELORA_THROW(VLAWGCompilerException(ErrorMessages::format(msg::kCannotWriteFile, elfFileName)));
    }
}

}  // namespace velora
