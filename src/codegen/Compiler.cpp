#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "builtins/CustomFunctions.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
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

Compiler::~Compiler() = default;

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
    // Sized once and filled in place: growing it would touch twice its
    // memory, fresh, for a table of four numbers per instruction.
    const auto instructions = std::count_if(program.begin(), program.end(), [](const Asm& entry) {
        return !entry.isEmpty() && entry.command.command != Assembler::eLABEL;
    });
    std::vector<int> table(static_cast<std::size_t>(instructions) * 4);
    int* row = table.data();
    int index = 0;
    int position = 1;
    CancelCountdown ticks(kCancelStride);
    for (const auto& entry : program) {
        ticks.tick();
        if (entry.isEmpty()) {
            continue;
        }
        if (entry.command.command == Assembler::eLABEL) {
            ++position;
            continue;
        }
        row[0] = offset + index;
        row[1] = index;
        row[2] = position;
        row[3] = entry.line;
        row += 4;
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
