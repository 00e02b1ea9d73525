#pragma once

#include "asm/Asm.hpp"
#include "asm/AsmPieces.hpp"
#include "asm/Assembler.hpp"
#include "asm/EvalResults.hpp"
#include "codegen/CompilerMessage.hpp"
#include "frontend/Expression.hpp"
#include "frontend/ParserContext.hpp"
#include "frontend/Resources.hpp"
#include "frontend/SourceText.hpp"
#include "support/CancelCallback.hpp"
#include "support/NodeMapEntry.hpp"
#include "support/ProgressCallback.hpp"
#include "support/Reporter.hpp"
#include "support/StackRoom.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velora {

class AsmCommands;
class AsmOptimizer;
class CustomFunctions;
class Expression;
class GlobalResources;
class NodeChain;
class CustomFunctionsValueException;
class Resources;
class StaticResources;
class WaveformGenerator;
class WavetableFront;
class WavetableIR;
struct AWGCompilerConfig;
struct DeviceConstants;
struct Symbol;

// Turns the text of one Ordo program into the sequencer's record list and
// the wave table that goes with it.
//
// Every construct of the language is evaluated through evaluate(), which
// hands each syntax-tree node to the generator of its kind; the generators
// are spread over several CompilerXxx.cpp files by topic. Errors found while
// generating are recorded as messages and evaluation goes on, so that one
// compile reports many errors and fails only at the end.
//
// Meant for one compile(). The reporters handed to other components are
// bound to this object, so it can be neither copied nor moved.
class Compiler {
public:
    using Result = EvalResultsHandle;
    // A node of the syntax tree being evaluated, which the compile owns.
    using ExpressionPtr = ExpressionRef;
    using Scope = std::shared_ptr<Resources>;

    Compiler(const AWGCompilerConfig& config, const DeviceConstants& constants,
             std::shared_ptr<WavetableFront> front);
    ~Compiler();

    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // The record list's commands and the planned wave table. Throws
    // CompilerException when the program has errors; the messages stay
    // readable through getMessages() either way.
    std::pair<std::vector<Assembler>, std::shared_ptr<WavetableIR>> compile(std::string_view source);
    // The text the last compile() parsed, its line ends normalised.
    std::string_view compiledText() const { return sourceLines.lastText(); }

    // ---- messages
    // Records the message unless one with the same line and text exists; one
    // trailing line feed of the text is dropped first.
    void addMessage(int type, int line, const std::string& text);
    // A line below 0 means the line being evaluated.
    void error(const std::string& text, int line = -1);
    void warning(const std::string& text, int line = -1);
    void info(const std::string& text, int line = -1);

    // ---- results read by the driver after compile()
    std::vector<CompilerMessage> getMessages() const { return messages; }
    // Four ints per instruction: offset + index, index, listing position, line.
    std::vector<int> getLineNumbers(int offset) const;
    const std::vector<NodeMapEntry>& getUsedNodes() const;
    const std::unordered_map<NodeMapEntry, std::set<int>>& getNodeUsage() const;
    // {table-entry mask, table-entry flag as 0 or 1}
    std::vector<int> getChannels() const;
    bool usesDeviceSampleRate() const { return deviceSampleRateUsed; }
    // The built-in functions of the compile, for what the image declares
    // about their use (the external triggering, the device options needed).
    const CustomFunctions& builtins() const { return *customFunctions; }
    // Frees the record list and the play/load graph of the last compile once
    // the caller has taken what it needs of them (the commands, the line
    // numbers); the other results stay readable.
    void releaseProgram();

    // A host's hooks. The Python module installs a cancel callback through
    // the driver (Ctrl-C stops a compile); nothing here sets a progress
    // callback.
    void setCancelCallback(std::weak_ptr<CancelCallback> callback)
    {
        cancelTarget = callback.lock().get();
        cancelCallback = std::move(callback);
    }
    void setProgressCallback(std::weak_ptr<ProgressCallback> callback) { progressCallback = std::move(callback); }

    // ---- parse step
    static std::string normalizeLineEndings(const std::string& source);
    // The root keeps its tree alive; the compiler keeps it as well, since the
    // user functions that evaluating it defines point into it.
    std::shared_ptr<Expression> parse(const std::string& source);
    static void printAst(const ExpressionPtr& root, const std::string& indent);

    // ---- evaluation dispatcher (null node: null result)
    Result evaluate(const ExpressionPtr& node, const Scope& scope);
    Result evalStatementList(const ExpressionPtr& list, const Scope& scope);
    Result evalStatement(const ExpressionPtr& node, const Scope& scope);
    // The kinds that may stand as a statement, and their handlers, shared by
    // evaluate and evalStatement.
    static bool isStatementKind(ExpressionKind kind);
    Result evalStatementKind(const ExpressionPtr& node, const Scope& scope);
    Result evalValue(const ExpressionPtr& node);
    Result evalVariable(const ExpressionPtr& node, const Scope& scope);

    // ---- declarations, assignment, arrays, argument lists
    Result evalDeclaration(const ExpressionPtr& list, const Scope& scope);
    Result evalAssign(const Result& target, const Result& value, const ExpressionPtr& assignment,
                      const Scope& scope);
    Result evalArray(const ExpressionPtr& element, const Scope& scope);
    Result evalArgList(const ExpressionPtr& list, const Scope& scope);
    Result evalArgument(const ExpressionPtr& argument, const Scope& scope);

    // ---- operators
    Result evalOperator(const ExpressionPtr& node, const Scope& scope);
    // The generator of a binary operator on evaluated operands; none for the
    // operators evalOperator handles itself.
    std::optional<Result> evalBinaryOperator(const ExpressionPtr& node, const Result& left, const Result& right,
                                             const Scope& scope);
    Result evalPlus(const Result& left, const Result& right, const Scope& scope);
    Result evalMinus(const Result& left, const Result& right, const Scope& scope);
    Result evalMultiply(const Result& left, const Result& right, const Scope& scope);
    Result evalDivide(const Result& left, const Result& right);
    Result evalModulo(const Result& left, const Result& right);
    Result constMultiply(const Result& registerOperand, const Result& constOperand, const Scope& scope);
    Result evalNegate(const ExpressionPtr& node, const Scope& scope);
    Result evalShift(const Result& left, const Result& right, const Scope& scope, bool shiftRight);
    Result evalGreater(const Result& left, const Result& right, const Scope& scope);
    Result evalLess(const Result& left, const Result& right, const Scope& scope);
    Result evalEqual(const Result& left, const Result& right, const Scope& scope);
    Result evalAnd(const Result& left, const Result& right, const Scope& scope);
    Result evalOr(const Result& left, const Result& right, const Scope& scope);
    Result evalLogicalAnd(const Result& left, const Result& right, const Scope& scope);
    Result evalLogicalOr(const Result& left, const Result& right, const Scope& scope);
    // && or || whose left operand decides it at compile time: the left
    // truth, with the right operand only a dry run. Null when the operator
    // needs its right operand.
    Result shortCircuit(const ExpressionPtr& node, const Result& left, const Scope& scope);
    Result evalNot(const ExpressionPtr& node, const Scope& scope);
    Result evalInvert(const ExpressionPtr& node, const Scope& scope);
    Result evalIncrement(const Result& left, const Result& right, const Scope& scope);
    Result evalDecrement(const Result& left, const Result& right, const Scope& scope);
    Result evalConditional(const ExpressionPtr& node, const Scope& scope);

    // ---- conditions and branches
    Result logicOperands(const Result& operand, const Scope& scope);
    Result invertCondition(const Result& condition, const Scope& scope);
    std::vector<Asm> branchIfTrue(const Result& condition, const std::string& label);
    std::vector<Asm> branchIfFalse(const Result& condition, const std::string& label);

    // ---- statements and control flow
    Result evalCommand(const ExpressionPtr& node, const Scope& scope);
    Result evalIf(const ExpressionPtr& node, const Scope& scope);
    Result evalIfElse(const ExpressionPtr& node, const Scope& scope);
    Result evalSwitch(const ExpressionPtr& node, const Scope& scope);
    std::vector<Result> evalCases(const ExpressionPtr& body, const Scope& switchScope, const Result& switchValue);
    // The case results of a switch gathered so far, with the numbers of
    // their labels (-1 for a default).
    struct CaseList {
        std::vector<Result>& cases;
        std::unordered_set<int64_t> labels;
        const Scope& switchScope;
    };
    // One case: its label and the statements after it, entries [first, end)
    // of the switch body (none for a lone label).
    struct CaseGroup {
        ExpressionPtr label;
        const ExpressionList* statements;
        std::size_t first;
        std::size_t end;
    };
    // A live case runs for real (every case of a run-time switch, the
    // chosen one of a compile-time switch); the others run in a pass of
    // their own whose effects are not kept.
    void evalCaseGroup(CaseList& list, const CaseGroup& group, bool live);
    void evalCaseStatements(CaseList& list, const CaseGroup& group, bool live);
    // Appends the case's result, its label and first statement. `labels`
    // holds the numbers of the earlier labels, -1 for a default.
    void evalCaseItem(const ExpressionPtr& caseNode, std::vector<Result>& cases, std::unordered_set<int64_t>& labels,
                      const Scope& switchScope, bool live);
    // The case label a compile-time switch chooses: the matching case, else
    // the default, else null. Found before any case runs, so that a default
    // written before the matching case stays a dry run.
    ExpressionPtr chosenCase(const ExpressionPtr& body, const Scope& switchScope, const EvalResults& switchValue);
    Result evalCase(const ExpressionPtr& caseNode, const Scope& scope);
    // Once the program has an error it cannot compile, so further unrolled
    // passes would only repeat their messages; nested unrolled loops around a
    // failing one would otherwise multiply that work beyond any memory.
    bool stopUnrolling() const { return errorFlag; }
    // Runs one unrolled pass of a loop body in a fresh child of loopScope and
    // appends its code and graph nodes; true when the loop ends with it (the
    // body returned, or the program has an error). A pass beyond the
    // compile's budget is not run: it is an error at loopLine, the line of
    // the loop's condition or count.
    bool unrollPass(int loopLine, const ExpressionPtr& bodyNode, const Scope& loopScope, EvalResults& result,
                    NodeChain& passes, Result& body);
    // Unrolled passes of all loops of one compile, nested ones included, may
    // number this many times the per-loop limit: each loop stays within its
    // limit, but loops inside loops would otherwise multiply without bound.
    static constexpr int64_t kUnrollBudgetFactor = 100;
    int64_t unrollBudget() const;
    // Whether an unrolled loop that has run pass passes is past the
    // configured per-loop limit; reports the error when it is.
    bool pastUnrollLimit(int64_t pass);
    Result evalFor(const ExpressionPtr& node, const Scope& scope);
    Result evalWhile(const ExpressionPtr& node, const Scope& scope);
    Result evalDoWhile(const ExpressionPtr& node, const Scope& scope);
    Result evalRepeat(const ExpressionPtr& node, const Scope& scope);
    Result evalReturn(const ExpressionPtr& node, const Scope& scope);
    // A return's value, of a type the function takes, into the function's
    // return slot (or its return register).
    void returnValue(EvalResults& result, const EvalResults& value, VarType functionType, const Scope& scope);

    // ---- functions and calls
    Result evalFunction(const ExpressionPtr& definition, const Scope& scope);
    Result evalFunctionCall(const ExpressionPtr& call, const Scope& scope);
    static std::vector<std::string> parameterTypeNames(const ExpressionPtr& parameters);
    static std::string parameterSignature(const ExpressionPtr& parameters);
    static std::string argumentSignature(const Result& arguments);
    static std::vector<std::string> collectArgumentNames(const ExpressionPtr& arguments);

    // ---- waves in expressions
    Result callWaveformGenerator(const std::string& name, const Result& first, const Result& second);
    Result constantWave(int length, double value);
    Result callScale(const Result& factor, const Result& wave);
    Result scaleWave(int factor, const Result& wave);

    // ---- for the helper functions of the generators (Compiler*.cpp)
    AsmCommands& commands() const { return *asmCommands; }
    bool buildsTexts() const { return buildTexts; }
    // The line that messages given with line -1 take.
    void setCurrentLine(int32_t line) { currentLine = line; }

    // ---- wave stage
    std::pair<std::vector<Asm>, std::shared_ptr<WavetableIR>> runPrefetchPlanner(
        std::shared_ptr<WavetableIR>& wavetableIR, std::vector<Asm> program,
        const std::shared_ptr<AsmCommands>& asmCommands, const Asm& loadPlaceholder,
        const DeviceConstants& deviceConstants, const AWGCompilerConfig& config);

private:
    // The reporters as the other components take them.
    Reporter warningAtCurrentLine();
    LineReporter warningAtLine();

    // Sets the line being evaluated where every consumer reads it.
    void stampLine(int line);

    // A call of a user function: its body expanded in a fresh scope.
    Result expandUserCall(const ExpressionPtr& call, const Scope& scope);
    // Where a value a built-in refused inside an expansion was written: the
    // line of the outermost call that passed it in through parameters, or
    // -1 (the line being evaluated) for a value the body wrote itself.
    int32_t argumentErrorLine(const CustomFunctionsValueException& e, const ExpressionPtr& arguments) const;

    // w[i] = x: changes the element's wave, or, while other generator calls
    // share it, a copy that the names tied to w hold from then on.
    // assignment: one step per kind of target.
    static std::string assignmentTargetName(const ExpressionPtr& assignment, bool elementTarget);
    void refuseAssignment(const std::string& valueName, const std::string& targetName);
    static void keepAssignedValue(EvalResults& result, const EvalResults& value, VarType type, const Value& kept);
    // As keepAssignedValue, with the value's code taken over (moved when
    // nobody else holds the value).
    static void keepAssignedValue(EvalResults& result, const Result& value, VarType type, const Value& kept);
    // The value's code is taken over (moved when nobody else holds the value).
    void assignToVar(EvalResults& result, AsmRegister targetRegister, const Result& value,
                     const std::string& name, const Symbol* symbol, const Scope& scope);
    void assignToWave(EvalResults& result, const EvalResults& target, const EvalResults& value,
                      const std::string& name, const Scope& scope);
    void storeSample(const EvalResults& element, const Value& sample);
    // A wave read from a name: the copy its identity was set apart into, if
    // a store did so since the name was bound.
    void followSetApart(EvalResultValue& wave) const;
    // A wave read from a name that names none (Resources::namesNoWave): a
    // new wave declared without a value, given to the name.
    void giveDeclaredWave(EvalResultValue& wave, const std::string& name, const Symbol* symbol, Resources& scope);

    // switch: the run-time dispatch and the compile-time choice.
    void emitRuntimeSwitch(EvalResults& result, const EvalResults& selector, const std::vector<Result>& cases,
                           const Scope& switchScope);
    void chooseCompileTimeCase(EvalResults& result, const EvalResults& selector, const std::vector<Result>& cases,
                               const Scope& switchScope);

    // compile() stages, in the order they run
    // Parses the text in place and keeps it for its lines.
    std::shared_ptr<Expression> parseText(SourceText text);
    void startCompile();
    std::shared_ptr<WavetableIR> makeWavetableIR();
    Result evaluateProgram(const ExpressionPtr& root, const Scope& globalScope);
    // The program list around the evaluated code; returns the load placeholder
    // that heads the play/load graph.
    Asm buildProgramList(const Result& evaluated, bool hasMain);
    void writeAndReparseAsmList(Asm& loadPlaceholder);
    // Optimisation, handshake clearing, source comments and the record dump.
    void finishProgram(AsmOptimizer& optimizer);
    void attachSourceComments();
    std::vector<Assembler> takeProgramCommands();

    const AWGCompilerConfig* config;
    const DeviceConstants* deviceConstants;

    // State the generators share; tests look at it through their probe.
    friend class CompilerProbe;
    int32_t currentLine = 0;
    bool errorFlag = false;
    // The user calls being expanded, the innermost last: each function, the
    // arguments as the call wrote them, and the call's line.
    struct CallExpansion {
        const Resources::Function* function;
        ExpressionPtr arguments;
        int32_t line;
    };
    std::vector<CallExpansion> expansions;
    bool definingFunction = false;
    // Whether results get their text. A compile reads no text, so it builds
    // none, except for the operands of ++ and --, whose text a message or a
    // store may need; evaluating a construct on its own builds them all.
    bool buildTexts = true;
    uint64_t evalDepth = 0;
    // The evaluating thread's stack floor (support/StackRoom.hpp), asked at
    // every level of evaluate; read again where a program's evaluation
    // starts.
    uintptr_t evalStackFloor = stackFloor();
    // The program's own statement list: what its statements yield is read by
    // nobody, so the list keeps their code but gathers none of their values.
    const Expression* programList = nullptr;
    // That list's code, gathered in pieces until the program list is built.
    AsmPieces programPieces;
    int64_t unrolledPasses = 0;
    uint32_t tableEntryMask = 0;
    bool tableEntryFlag = false;
    bool deviceSampleRateUsed = false;
    std::shared_ptr<Node> mainEntryNode;
    std::vector<CompilerMessage> messages;
    // Keys ("line\x1ftext") of the first messagesKeyed messages, so that the
    // de-duplication does not rescan every message; resynced when the list
    // shrinks.
    std::unordered_set<std::string> messageKeys;
    std::size_t messagesKeyed = 0;
    std::vector<std::string> returnLabels;
    SourceLines sourceLines;
    // The trees parse() made, for the function bodies that point into them.
    std::vector<std::shared_ptr<Expression>> parsedTrees;
    std::vector<Asm> program;
    std::shared_ptr<WavetableFront> wavetableFront;
    std::shared_ptr<AsmCommands> asmCommands;
    std::shared_ptr<WaveformGenerator> waveformGenerator;
    std::shared_ptr<CustomFunctions> customFunctions;
    std::weak_ptr<CancelCallback> cancelCallback;
    // What cancelCallback points at, polled for every node while the
    // callback lives: a compile runs on one thread, so a callback that has
    // not expired stays alive while it is polled.
    CancelCallback* cancelTarget = nullptr;
    // Evaluations left until the next poll. A poll costs a virtual call and
    // a look at the callback's lifetime, a node's evaluation a few hundred
    // instructions: asking at every node would cost a tenth of the walk,
    // asking every kNodesPerPoll nodes keeps Ctrl-C prompt (a few
    // microseconds apart). A compile asks at its first node.
    static constexpr uint32_t kNodesPerPoll = 32;
    uint32_t nodesUntilPoll = 1;
    std::weak_ptr<ProgressCallback> progressCallback;
    ParserContext parserContext;

public:
    // The deepest evaluate() nesting allowed is one below this. Every nested
    // expression, statement and expanded call takes a level, so this bounds
    // the native stack a compile uses (a runaway recursive user function ends
    // here with an error instead of a crash) while leaving room for any
    // nesting a real program writes.
    static constexpr uint64_t kMaxEvalDepth = 500;
};

}  // namespace velora
