// The compile pipeline: from program text to the final record list.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/AsmListText.hpp"
#include "asm/AsmOptimizer.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "asm/OptimizeException.hpp"
#include "builtins/CustomFunctions.hpp"
#include "asm/GraphLinks.hpp"
#include "codegen/WriteFile.hpp"
#include "frontend/Expression.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/StaticResources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CompilerException.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <iostream>
#include <string>

namespace velora {

namespace {
const std::string kRule(47, '-');

bool clearsHandshakeRegisters(AwgDeviceType kind)
{
    return kind == AwgDeviceType::MELKA || kind == AwgDeviceType::MELKD;
}
}  // namespace

std::pair<std::vector<Assembler>, std::shared_ptr<WavetableIR>> Compiler::compile(const std::string& source)
{
    startCompile();

    const ExpressionPtr root = parse(normalizeLineEndings(source));
    auto cancel = cancelCallback.lock();
    if (!root || (cancel && cancel->poll())) {
        return {{}, makeWavetableIR()};
    }
    if (config->debugFlags & AWGCompilerConfig::kDumpSyntaxTree) {
        std::cout << "Generated Abstract Syntax Tree:\n" << kRule << "\n";
        printAst(root, "");
    }

    auto staticScope = std::make_shared<StaticResources>(warningAtCurrentLine());
    staticScope->addPredefinedConstants(*config, *deviceConstants);
    auto globalScope = std::make_shared<GlobalResources>(staticScope);
    customFunctions->staticResources = staticScope;
    const Result evaluated = evaluateProgram(root, globalScope);
    if (errorFlag) {
        VELORA_THROW(CompilerException("Compiler error while evaluating sequence"));
    }

    Asm loadPlaceholder = buildProgramList(evaluated, *globalScope);
    AsmOptimizer optimizer(
        deviceConstants->registerCount, config->optimizeFlags,
        [this](const std::string& text, int line) { error(text, line); },
        [this](const std::string& text, int line) { info(text, line); }, cancelCallback);
    program = optimizer.removeUnreachableCode(program);
    writeAndReparseAsmList(loadPlaceholder);

    auto wavetableIR = makeWavetableIR();
    auto [planned, plannedTable] =
        runPrefetchPlanner(wavetableIR, program, asmCommands, loadPlaceholder, *deviceConstants, *config);
    program = std::move(planned);
    wavetableIR = std::move(plannedTable);
    finishProgram(optimizer);
    if (errorFlag) {
        VELORA_THROW(CompilerException("Compiler error while assembling output file"));
    }
    if (config->debugFlags & AWGCompilerConfig::kDumpScopeTree) {
        globalScope->printScopeTree();
    }
    deviceSampleRateUsed = staticScope->deviceSampleRateUsed;
    return {programCommands(), std::move(wavetableIR)};
}

void Compiler::startCompile()
{
    errorFlag = false;
    unrolledPasses = 0;
    messages.clear();
    if (config->deviceIndex >= config->channelGrouping) {
        throw CompilerException(
            ErrorMessages::format(msg::kInvalidDeviceNumber, config->deviceIndex, config->channelGrouping));
    }
    Asm::resetIdCounter(0);
    std::shared_ptr<ProgressCallback> progress = progressCallback.lock();
    if (!progress) {
        progress = std::make_shared<ProgressCallback>();
    }
    progress->report(0.0);
}

// Evaluation is over once the planning table is made, and nothing reads the
// front table's samples after it: they move rather than being held twice.
std::shared_ptr<WavetableIR> Compiler::makeWavetableIR()
{
    return std::make_shared<WavetableIR>(std::move(*wavetableFront), *deviceConstants, config->waveBase,
                                         static_cast<uint64_t>(config->waveCacheSize), config->waveCacheDir,
                                         cancelCallback);
}

Asm Compiler::buildProgramList(const Result& evaluated, const GlobalResources& globalScope)
{
    // The closing entries belong to no source line.
    asmCommands->setCurrentLine(0);
    program.clear();
    program.push_back(asmCommands->label(Resources::newLabel("start")));

    Asm loadPlaceholder = asmCommands->placeholderLoad();
    loadPlaceholder.node = std::make_shared<Node>(eLOAD, loadPlaceholder.asmId, config->channelGrouping);
    if (globalScope.hasMain() && mainEntryNode) {
        loadPlaceholder.node->next = mainEntryNode;
    } else if (evaluated) {
        loadPlaceholder.node->next = evaluated->node;
    }
    linkParents(loadPlaceholder.node);

    program.push_back(loadPlaceholder);
    if (evaluated) {
        program.insert(program.end(), evaluated->code.begin(), evaluated->code.end());
    }
    program.push_back(asmCommands->WWVF());
    program.push_back(asmCommands->NOP());
    program.push_back(asmCommands->END());
    return loadPlaceholder;
}

void Compiler::writeAndReparseAsmList(Asm& loadPlaceholder)
{
    if (config->asmListFile) {
        writeFile(*config->asmListFile, asmListToText(program));
    }
    if (config->reparseAsmList) {
        Asm::resetIdCounter(0);
        Node::resetIdCounter(0);
        program = asmListFromText(asmListToText(program));
        loadPlaceholder = program.at(1);
    }
}

std::vector<Assembler> Compiler::programCommands() const
{
    std::vector<Assembler> commands;
    commands.reserve(program.size());
    for (const auto& entry : program) {
        if (!entry.isEmpty()) {
            commands.push_back(entry.command);
        }
    }
    return commands;
}

void Compiler::finishProgram(AsmOptimizer& optimizer)
{
    try {
        program = optimizer.optimize(program);
    } catch (const OptimizeException& e) {
        error(e.what(), e.line < 0 ? currentLine : e.line);
    }
    if (clearsHandshakeRegisters(config->deviceType)) {
        auto clearing = asmCommands->clearHandshakeRegisters();
        program.insert(program.begin(), clearing.begin(), clearing.end());
    }
    if (config->sourceLineComments) {
        attachSourceComments();
    }
    if (config->debugFlags & AWGCompilerConfig::kDumpRecordList) {
        std::cout << "\nOutput file:\n" << kRule << "\n";
        printAsmList(program, std::cout);
    }
}

Compiler::Result Compiler::evaluateProgram(const ExpressionPtr& root, const Scope& globalScope)
{
    evalDepth = 0;
    try {
        return evaluate(root, globalScope);
    } catch (const ResourcesException& e) {
        error(e.what(), -1);
        throw CompilerException("Internal compiler error");
    } catch (const boost::numeric::bad_numeric_cast& e) {
        error(e.what(), -1);
        throw CompilerException("Numeric error in sequence");
    } catch (const std::exception& e) {
        error(e.what(), -1);
        throw CompilerException("Error in sequence");
    } catch (...) {
        error(ErrorMessages::text(msg::kUnexpectedError), -1);
        throw CompilerException("Error in sequence");
    }
}

void Compiler::attachSourceComments()
{
    int commentedLine = 0;
    for (auto& entry : program) {
        const int line = entry.line;
        if (line == 0) {
            commentedLine = 0;
            continue;
        }
        if (line < 0 || line == commentedLine) {
            continue;
        }
        const uint32_t command = entry.command.command;
        const bool isInstruction =
            command != Assembler::eEMPTY && command != Assembler::eNOP && command != Assembler::eLABEL;
        if (static_cast<std::size_t>(line) <= sourceLines.size() && !sourceLines[line - 1].empty() &&
            isInstruction) {
            entry.command.comment = std::to_string(line) + ": " + sourceLines[line - 1];
            commentedLine = line;
        }
    }
}

}  // namespace velora
