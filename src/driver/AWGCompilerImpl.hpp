#pragma once

#include "asm/AWGAssembler.hpp"
#include "codegen/Compiler.hpp"
#include "codegen/CompilerMessage.hpp"
#include "image/ImageDestination.hpp"
#include "support/CancelCallback.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ProgressCallback.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velora {

class ElfWriter;
class WavetableFront;
class WavetableIR;
class WaveformIR;
struct AWGCompilerConfig;

// Runs one compile from a configuration: loads the wave files, compiles the
// program, assembles it within the target's limits, collects the report and
// writes the ELF image. Construct, loadWaveFiles, compile, writeElf,
// getReport; compile may run again and replaces the previous results.
class AWGCompilerImpl {
public:
    // The configuration must outlive the driver.
    explicit AWGCompilerImpl(const AWGCompilerConfig& config);

    // Asked between wave files and throughout the compile whether to stop;
    // a stopped compile's results are incomplete and meant to be dropped.
    void setCancelCallback(std::weak_ptr<CancelCallback> callback);

    // Registers the waves of the given files and folders with the front
    // table: CSV and text waves to be read on first use, raw 16-bit waves
    // read now. Throws VLAWGCompilerException, naming the path and the
    // reason, for a folder or raw file that cannot be read.
    void loadWaveFiles(const std::vector<std::string>& paths);

    // Throws VLAWGCompilerException when the program does not compile or
    // does not fit the target; the report then says why. The text need not
    // outlive the call.
    void compile(std::string_view code);

    // The messages of the last compile, one per line, then the assembler's
    // errors; empty for a clean compile.
    std::string getReport() const;

    // Writes the image of the last compile into the memory `destination`
    // gives. Throws VLAWGCompilerException when there is no code or the
    // image cannot be laid out.
    void writeElf(const ImageDestination& destination, const std::string& elfFileName);
    // The same into `out`, which it replaces.
    void writeElf(std::string& out, const std::string& elfFileName);

    const std::string& getListing() const { return listingText; }
    const WavetableFront& getWavetableFront() const { return *front; }
    const std::vector<uint32_t>& getMachineCode() const { return assembler.getMachineCode(); }

private:
    void checkFifoPlayMode() const;
    void checkProgramLimits();
    // The error message is recorded without a line before the throw.
    [[noreturn]] void failAssembly(std::string message);

    void writeWaves(ElfWriter& writer) const;
    void writeMetadata(ElfWriter& writer, const std::string& elfFileName) const;
    // The program text as given to the last compile.
    std::string_view sourceText() const;

    const AWGCompilerConfig& config;
    DeviceConstants constants;
    std::shared_ptr<WavetableFront> front;
    std::shared_ptr<WavetableIR> table;
    Compiler compiler;
    // The program text as given, for the image; kept only when it differs
    // from the compiler's own copy, whose line ends are normalised.
    std::string originalText;
    bool keepsOriginalText = false;
    std::string listingText;
    // Compiler::getLineNumbers(0) of the last compile.
    std::vector<int> lineNumbers;
    std::vector<CompilerMessage> messages;
    AWGAssembler assembler;
    std::vector<std::string> waveFileNames;
    // Host hooks: the Python binding attaches the cancel hook; nothing
    // attaches a progress observer.
    std::weak_ptr<CancelCallback> cancel;
    std::weak_ptr<ProgressCallback> progress;
};

}  // namespace velora
