/*
 * Runs the compile itself. compile checks the FIFO play mode against the device, compiles the
 * text, takes the line table and releases the compiler's program, builds the listing, assembles,
 * and then checks the program and wave limits. The compiler's messages are collected whether it
 * succeeds or throws, so getReport can return them together with the assembler's errors. Each
 * compile clears the previous messages and line table first.
 */
#include "driver/AWGCompilerImpl.hpp"

#include "driver/CompileReport.hpp"
#include "driver/ListingText.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
#include "support/CompilerException.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <iostream>
#include <utility>

namespace velora {

// Members initialise in declaration order, so constants exists before front and compiler, which
// are both built from it.
AWGCompilerImpl::AWGCompilerImpl(const AWGCompilerConfig& config)
    : config(config),
      constants(getDeviceConstants(config.deviceType)),
      front(std::make_shared<WavetableFront>(constants, static_cast<int32_t>(config.waveBase),
                                             static_cast<uint64_t>(config.waveCacheSize), config.waveCacheDir)),
      compiler(config, constants, front),
      assembler(constants)
{
}

void AWGCompilerImpl::setCancelCallback(std::weak_ptr<CancelCallback> callback)
{
    // Kept for the driver's own CancelScopes and also passed on, so the compiler checks the same
    // hook.
    cancel = callback;
    compiler.setCancelCallback(std::move(callback));
}

void AWGCompilerImpl::checkFifoPlayMode() const
{
    // Both mismatches fail: FIFO requested on a device without it, or a FIFO-only device used
    // without it.
    if (config.fifoPlayMode && !constants.fifoPlayMode) {
        VELORA_THROW(VLAWGCompilerException(
            ErrorMessages::format(msg::kFifoModeNotSupported, awgDeviceTypeToString(config.deviceType))));
    }
    if (!config.fifoPlayMode && constants.fifoPlayMode) {
        VELORA_THROW(VLAWGCompilerException(
            ErrorMessages::format(msg::kFifoModeRequired, awgDeviceTypeToString(config.deviceType))));
    }
}

void AWGCompilerImpl::compile(std::string_view code)
{
    const CancelScope cancelScope(cancel);
    checkFifoPlayMode();
    // Normalising the line ends changes only carriage returns: without one,
    // the compiler's copy is the text as given.
    keepsOriginalText = code.find('\r') != std::string_view::npos;
    // Without a carriage return the stored copy is emptied, since sourceText then reads the
    // compiler's text.
    originalText = keepsOriginalText ? std::string(code) : std::string();
    messages.clear();
    lineNumbers.clear();

    // Millions of records in a long program: freed a piece at a time,
    // asking to stop between pieces, however the compile ends.
    KeptAfterStop<std::vector<Assembler>> commands;
    // Only CompilerException is caught here; its messages are saved before it is rethrown as
    // VLAWGCompilerException with the same text.
    try {
        auto result = compiler.compile(code);
        *commands = std::move(result.first);
        table = std::move(result.second);
    } catch (const CompilerException& e) {
        const auto compilerMessages = compiler.getMessages();
        messages.insert(messages.end(), compilerMessages.begin(), compilerMessages.end());
        VELORA_THROW(VLAWGCompilerException(e.what()));
    }
    // A compile stopped part-way leaves a program that must not be assembled.
    stopIfCancelled();

    // The record list is no longer needed once its line table is taken; it
    // goes before the assembler builds anything.
    lineNumbers = compiler.getLineNumbers(0);
    compiler.releaseProgram();

    listingText = makeListingText(*commands);
    const auto compilerMessages = compiler.getMessages();
    messages.insert(messages.end(), compilerMessages.begin(), compilerMessages.end());

    // The assembler keeps a listing only when the machine-code dump is asked for, because only the
    // dump prints it.
    assembler.keepListing((config.debugFlags & AWGCompilerConfig::kDumpMachineCode) != 0);
    assembler.assembleAsmList(*commands);
    if (config.debugFlags & AWGCompilerConfig::kDumpMachineCode) {
        std::cout << "Generated machine code:\n" << std::string(47, '-') << "\n";
        assembler.printListing(0);
    }
    // The limits come after assembly because the program length is the number of machine words
    // produced.
    checkProgramLimits();
    if (const auto observer = progress.lock()) {
        observer->report(1.0);
    }
}

void AWGCompilerImpl::failAssembly(std::string message)
{
    messages.push_back({CompilerMessage::eERROR, 0, std::move(message)});
    VELORA_THROW(VLAWGCompilerException("Compiler error while generating assembly"));
}

void AWGCompilerImpl::checkProgramLimits()
{
    const uint64_t words = assembler.getMachineCode().size();
    // A program of 70000 words against a limit of 65536 fails; exactly the limit passes.
    if (words > constants.maxProgramLength) {
        failAssembly(ErrorMessages::format(msg::kProgramTooLarge, words, constants.maxProgramLength));
    }
    if (!table) {
        return;
    }
    uint64_t loadedWaves = 0;
    for (const auto& wave : *table) {
        // Only waves that are marked for loading and have samples count; an empty wave takes no
        // slot.
        if (wave->load && wave->signal.length > 0) {
            ++loadedWaves;
        }
    }
    if (loadedWaves > constants.maxWaveforms) {
        failAssembly(ErrorMessages::format(msg::kTooManyWaveforms, loadedWaves, constants.maxWaveforms));
    }
}

std::string AWGCompilerImpl::getReport() const
{
    // The compiler's messages come first, then the assembler's error text.
    return formatCompileReport(messages, assembler.getErrorText());
}

}  // namespace velora
