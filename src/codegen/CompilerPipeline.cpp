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
#include "codegen/FlagGuard.hpp"
#include "codegen/WriteFile.hpp"
#include "frontend/Expression.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/StaticResources.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/CancelScope.hpp"
#include "support/CompilerException.hpp"
#include "support/DeviceConstants.hpp"
#include "support/DeviceKindFacts.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "support/ScopeExit.hpp"
#include "support/StackRoom.hpp"
#include "support/ThreadState.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <boost/numeric/conversion/converter_policies.hpp>

#include <iostream>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

namespace velora {

namespace {
constexpr std::string_view kRule = "-----------------------------------------------";

// Whether a statement declares one name: the parser gives the declared
// type to the variable, or to the assignment that initialises it.
bool declaresOne(const Expression& statement)
{
    return (statement.kind == ExpressionKind::eVARIABLE || statement.kind == ExpressionKind::eOPERATOR) &&
           statement.varType != VarType::eNOTYPE;
}

// How many names the program's own statements declare, all in the global
// scope: the statements of a list nested in the program's list are the
// program's as well (blocks, function bodies and loops declare in scopes
// of their own). Counted before evaluating, so that a long program's
// global scope is sized once instead of doubling as it goes; a count a
// little off costs a few bytes or one growth.
std::size_t programDeclarations(const Expression& program)
{
    std::size_t count = 0;
    std::vector<const Expression*> lists{&program};
    while (!lists.empty()) {
        const Expression* list = lists.back();
        lists.pop_back();
        for (const Expression* statement : list->children) {
            if (statement == nullptr) {
                continue;
            }
            if (statement->kind == ExpressionKind::eDECLLIST) {
                count += statement->children.size();
            } else if (statement->kind == ExpressionKind::eSTMTLIST) {
                lists.push_back(statement);
            } else if (declaresOne(*statement)) {
                ++count;
            }
        }
    }
    return count;
}

// The program list's buffer stays with the thread between compiles (up to
// this size), so that the next compile fills pages it touched before
// instead of fresh ones.
constexpr std::size_t kKeptProgramBytes = std::size_t{16} << 20;
using SpareProgram = ThreadPart<std::vector<Asm>, &ThreadState::spareProgram>;

std::vector<Asm> takeSpareProgram()
{
    std::vector<Asm> spare;
    if (std::vector<Asm>* kept = SpareProgram::existing()) {
        spare.swap(*kept);
    }
    spare.clear();
    return spare;
}
}  // namespace

std::pair<std::vector<Assembler>, std::shared_ptr<WavetableIR>> Compiler::compile(std::string_view source)
{
    const CancelScope cancelScope(cancelCallback);
    startCompile();

    std::shared_ptr<Expression> root = parseText(SourceText::withNormalizedLineEnds(source));
    auto cancel = cancelCallback.lock();
    if (!root || (cancel && cancel->poll())) {
        return {{}, makeWavetableIR()};
    }
    // While the program is evaluated, the caller's text, alive until this
    // returns, stands in for the scanner's copy where the two are the same;
    // a compile that fails on the way keeps no text.
    const ScopeExit dropsBorrowedText([this] { sourceLines.forgetBorrowed(); });
    if (sourceLines.lastText() == source) {
        sourceLines.borrowLast(source);
    }
    if (config->debugFlags & AWGCompilerConfig::kDumpSyntaxTree) {
        std::cout << "Generated Abstract Syntax Tree:\n" << kRule << "\n";
        printAst(root, "");
    }

    auto staticScope = std::make_shared<StaticResources>(warningAtCurrentLine());
    staticScope->usePredefinedConstants(*config, *deviceConstants);
    auto globalScope = std::make_shared<GlobalResources>(staticScope);
    const bool dumpsScopeTree = (config->debugFlags & AWGCompilerConfig::kDumpScopeTree) != 0;
    // Only the dump looks at a block's scope once the block is evaluated.
    globalScope->keepsChildren = dumpsScopeTree;
    customFunctions->setStaticResources(staticScope);
    const Result evaluated = evaluateProgram(root, globalScope);
    stopIfCancelled();
    if (errorFlag) {
        VELORA_THROW(CompilerException("Compiler error while evaluating sequence"));
    }

    // From here on only the record lists and the play/load graph count: the
    // syntax tree and the scopes (whose user functions point into the tree)
    // go before the lists are built, or the largest list would come on top
    // of the largest tree. The scopes go first, while what they point to is
    // still there.
    const bool hasMain = globalScope->hasMain();
    if (!dumpsScopeTree) {
        globalScope.reset();
        root.reset();
    }
    sourceLines.ownAll();

    Asm loadPlaceholder = buildProgramList(evaluated, hasMain);
    AsmOptimizer optimizer(
        deviceConstants->registerCount, config->optimizeFlags,
        [this](const std::string& text, int line) { error(text, line); },
        [this](const std::string& text, int line) { info(text, line); }, cancelCallback);
    program = optimizer.removeUnreachableCode(std::move(program));
    writeAndReparseAsmList(loadPlaceholder);
    stopIfCancelled();

    auto wavetableIR = makeWavetableIR();
    auto [planned, plannedTable] =
        runPrefetchPlanner(wavetableIR, std::move(program), asmCommands, loadPlaceholder, *deviceConstants, *config);
    program = std::move(planned);
    wavetableIR = std::move(plannedTable);
    // The planner and the register stage stop part-way when asked; what
    // they leave is no program to go on with.
    stopIfCancelled();
    finishProgram(optimizer);
    stopIfCancelled();
    if (errorFlag) {
        VELORA_THROW(CompilerException("Compiler error while assembling output file"));
    }
    if (dumpsScopeTree) {
        globalScope->printScopeTree();
    }
    deviceSampleRateUsed = staticScope->deviceSampleRateUsed;
    return {takeProgramCommands(), std::move(wavetableIR)};
}

void Compiler::startCompile()
{
    errorFlag = false;
    unrolledPasses = 0;
    nodesUntilPoll = 1;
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
    wavetableFront->settleSetApartWaves();
    // The table's text form holds every wave's samples; otherwise only the
    // loaded waves' samples are read from here on.
    wavetableFront->restoreReleasedSamples(!config->wavetableFile && !config->reparseAsmList);
    return std::make_shared<WavetableIR>(std::move(*wavetableFront), *deviceConstants, config->waveBase,
                                         static_cast<uint64_t>(config->waveCacheSize), config->waveCacheDir,
                                         cancelCallback);
}

Asm Compiler::buildProgramList(const Result& evaluated, bool hasMain)
{
    // The closing entries belong to no source line.
    asmCommands->setCurrentLine(0);
    Asm start = asmCommands->label(Resources::newLabel("start"));

    Asm loadPlaceholder = asmCommands->placeholderLoad();
    loadPlaceholder.node = asmCommands->nodeArena().make(eLOAD, loadPlaceholder.asmId, config->channelGrouping);
    if (hasMain && mainEntryNode) {
        loadPlaceholder.node->next = mainEntryNode;
    } else if (evaluated) {
        loadPlaceholder.node->next = evaluated->node;
    }
    linkParents(loadPlaceholder.node);

    // The evaluated code becomes the program in its own storage (moved when
    // nothing else holds the result): the entries around it fit in its
    // spare room or in one allocation of the final size. That size leaves
    // room for what the wave planner usually inserts, so that it can insert
    // in place rather than into a second list. The program's own statements
    // wait in pieces; they join here, now that the syntax tree is gone.
    std::vector<Asm> code;
    if (evaluated) {
        auto body = makeEvalResults();
        body->takeAsmList(evaluated);
        body->code.moveInto(code);
    }
    constexpr std::size_t kFramingEntries = 5;
    const std::size_t bodySize = programPieces.size() + code.size();
    const std::size_t roomed = bodySize + kFramingEntries + bodySize / 32 + 16;
    if (!programPieces.empty() || code.capacity() < code.size() + kFramingEntries) {
        std::vector<Asm> sized = takeSpareProgram();
        sized.reserve(roomed);
        sized.push_back(std::move(start));
        sized.push_back(loadPlaceholder);
        programPieces.moveInto(sized);
        appendCancellable(sized, std::make_move_iterator(code.begin()), std::make_move_iterator(code.end()));
        code = std::move(sized);
    } else {
        Asm front[] = {std::move(start), loadPlaceholder};
        code.insert(code.begin(), std::make_move_iterator(std::begin(front)), std::make_move_iterator(std::end(front)));
    }
    code.push_back(asmCommands->WWVF());
    code.push_back(asmCommands->NOP());
    code.push_back(asmCommands->END());
    program = std::move(code);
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

void Compiler::releaseProgram()
{
    // Millions of entries in a long program, each letting go of its node.
    releaseInPieces(program);
    std::vector<Asm>* spare = SpareProgram::forThread();
    if (spare != nullptr && program.capacity() * sizeof(Asm) <= kKeptProgramBytes &&
        program.capacity() > spare->capacity()) {
        *spare = std::move(program);
    }
    std::vector<Asm>().swap(program);
    programPieces.clear();
    mainEntryNode.reset();
}

std::vector<Assembler> Compiler::takeProgramCommands()
{
    // The commands move out: the records keep their command words, which is
    // all the line table reads from them, so the program is not held twice
    // while the assembler works.
    CancelCountdown ticks(kCancelStride);
    std::size_t count = 0;
    for (const auto& entry : program) {
        ticks.tick();
        count += entry.isEmpty() ? 0 : 1;
    }
    std::vector<Assembler> commands;
    commands.reserve(count);
    for (auto& entry : program) {
        ticks.tick();
        if (!entry.isEmpty()) {
            commands.push_back(std::move(entry.command));
        }
    }
    return commands;
}

void Compiler::finishProgram(AsmOptimizer& optimizer)
{
    // A failed optimisation leaves the program as it was before; the compile
    // then fails, and only the record dump below still shows the program.
    // So only then is that state kept, not at the cost of a copy per compile.
    std::vector<Asm> unoptimised;
    if (config->debugFlags & AWGCompilerConfig::kDumpRecordList) {
        unoptimised = program;
    }
    try {
        program = optimizer.optimize(std::move(program));
    } catch (const OptimizeException& e) {
        error(e.what(), e.line < 0 ? currentLine : e.line);
        program = std::move(unoptimised);
    }
    if (deviceKindFacts(config->deviceType).clearsHandshakeRegisters) {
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
    evalStackFloor = stackFloor();
    programPieces.clear();
    programList = root.get();
    if (root && root->kind == ExpressionKind::eSTMTLIST) {
        globalScope->reserveNames(programDeclarations(*root));
    }
    struct Forget {
        const Expression*& list;
        ~Forget() { list = nullptr; }
    } forgetList{programList};
    const FlagGuard noTexts(buildTexts, false);
    try {
        return evaluate(root, globalScope);
    } catch (const CompileCancelled&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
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
            entry.command.comment = std::to_string(line) + ": ";
            entry.command.comment += sourceLines[line - 1];
            commentedLine = line;
        }
    }
}

}  // namespace velora
