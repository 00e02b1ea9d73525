#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "builtins/CustomFunctions.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "wavegen/WaveformGenerator.hpp"
#include "wavetable/WavetableFront.hpp"

#include <algorithm>

namespace velora {

Compiler::Compiler(const AWGCompilerConfig& config, const DeviceConstants& constants,
                   std::shared_ptr<WavetableFront> front)
    : config(&config), deviceConstants(&constants), wavetableFront(std::move(front))
{
    asmCommands = std::make_shared<AsmCommands>(config, wavetableFront, warningAtCurrentLine());
    waveformGenerator = std::make_shared<WaveformGenerator>(wavetableFront, warningAtCurrentLine());
    if (config.maxElfSize != 0) {
        waveformGenerator->setImageSizeLimit(config.maxElfSize);
    }
    customFunctions = std::make_shared<CustomFunctions>(config, constants, wavetableFront, waveformGenerator,
                                                        asmCommands, warningAtCurrentLine());
    parserContext.reset();
    if (wavetableFront) {
        wavetableFront->setWarningCallback(warningAtLine());
    }
    parserContext.setErrorCallback([this](const std::string& text, int line) {
        // Through addMessage: a syntax error is reported by the parse step's
        // own exception, not by the evaluation's error flag.
        addMessage(CompilerMessage::eERROR, line, text);
        parserContext.setError();
    });
}

// A compile that fails after its program list is built (the optimiser
// out of registers) frees the list here, asking as releaseProgram does.
Compiler::~Compiler()
{
    releaseInPieces(program);
}

Reporter Compiler::warningAtCurrentLine()
{
    return [this](const std::string& text) { warning(text, -1); };
}

LineReporter Compiler::warningAtLine()
{
    return [this](const std::string& text, int line) { warning(text, line); };
}

void Compiler::addMessage(int type, int line, const std::string& text)
{
    std::string trimmed = text;
    if (!trimmed.empty() && trimmed.back() == '\n') {
        trimmed.pop_back();
    }
    // Unrolled loops and repeated expansions would otherwise repeat a message
    // once per pass.
    const auto keyOf = [](int keyLine, const std::string& keyText) {
        return std::to_string(keyLine) + '\x1f' + keyText;
    };
    if (messagesKeyed > messages.size()) {
        messageKeys.clear();
        messagesKeyed = 0;
    }
    for (; messagesKeyed < messages.size(); ++messagesKeyed) {
        messageKeys.insert(keyOf(messages[messagesKeyed].line, messages[messagesKeyed].text));
    }
    if (!messageKeys.insert(keyOf(line, trimmed)).second) {
        return;
    }
    messages.push_back({type, line, std::move(trimmed)});
    ++messagesKeyed;
}

void Compiler::error(const std::string& text, int line)
{
    addMessage(CompilerMessage::eERROR, line < 0 ? currentLine : line, text);
    errorFlag = true;
}

void Compiler::warning(const std::string& text, int line)
{
    addMessage(CompilerMessage::eWARNING, line < 0 ? currentLine : line, text);
}

void Compiler::info(const std::string& text, int line)
{
    addMessage(CompilerMessage::eINFO, line < 0 ? currentLine : line, text);
}

void Compiler::stampLine(int line)
{
    currentLine = line;
    asmCommands->setCurrentLine(line);
    if (wavetableFront) {
        wavetableFront->setLineNumber(line);
    }
}

// ---------------------------------------------------------------- results

std::vector<int> Compiler::getLineNumbers(int offset) const
{
    const auto isInstruction = [](const Asm& entry) {
        return !entry.isEmpty() && entry.command.command != Assembler::eLABEL;
    };
    // Both walks ask to stop: a program refused as too long has millions of
    // entries, and its table tens of megabytes of fresh pages.
    CancelCountdown ticks(kCancelStride);
    std::size_t instructions = 0;
    for (const auto& entry : program) {
        ticks.tick();
        instructions += isInstruction(entry) ? 1 : 0;
    }
    // Sized once and filled a row at a time: growing it would touch twice
    // its memory, and filling it with zeros first all of it without asking.
    std::vector<int> table;
    table.reserve(instructions * 4);
    int index = 0;
    int position = 1;
    for (const auto& entry : program) {
        ticks.tick();
        if (!isInstruction(entry)) {
            position += entry.isEmpty() ? 0 : 1;
            continue;
        }
        table.insert(table.end(), {offset + index, index, position, entry.line});
        ++index;
        ++position;
    }
    return table;
}

const std::vector<NodeMapEntry>& Compiler::getUsedNodes() const
{
    return customFunctions->nodes().usedNodes;
}

const std::unordered_map<NodeMapEntry, std::set<int>>& Compiler::getNodeUsage() const
{
    return customFunctions->nodes().nodeUsage;
}

std::vector<int> Compiler::getChannels() const
{
    return {static_cast<int>(tableEntryMask), tableEntryFlag ? 1 : 0};
}

}  // namespace velora
