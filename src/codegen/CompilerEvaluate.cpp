// The evaluation dispatcher and the nodes without operator or command:
// statement lists, literals and variables.

#include "codegen/Compiler.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/GraphLinks.hpp"
#include "frontend/Expression.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ResourcesException.hpp"
#include "support/CancelScope.hpp"
#include "support/CompilerException.hpp"
#include "support/ErrorMessages.hpp"
#include "support/StackRoom.hpp"
#include "wavetable/WavetableFront.hpp"

#include <charconv>
#include <iterator>

namespace velora {

namespace {

// Keeps evalDepth balanced however an evaluation is left: the switch's case
// collection catches exceptions and goes on evaluating.
class DepthGuard {
public:
    explicit DepthGuard(uint64_t& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    uint64_t& depth_;
};

// As a stream with precision 5 writes it ("%.5g").
std::string numberText(double number)
{
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number, std::chars_format::general, 5);
    return std::string(digits, written.ptr);
}

// A string literal keeps the quotes it was written with; one matching pair goes.
std::string stripQuotes(const std::string& literal)
{
    if (literal.empty()) {
        return literal;
    }
    const char first = literal.front();
    const char last = literal.back();
    if ((first == '"' && last == '"') || (first == '\'' && last == '\'')) {
        if (literal.size() == 1) {
            return std::string();
        }
        return literal.substr(1, literal.size() - 2);
    }
    return literal;
}

}  // namespace

Compiler::Result Compiler::evaluate(const ExpressionPtr& node, const Scope& scope)
{
    if (!node) {
        return nullptr;
    }
    DepthGuard guard(evalDepth);
    if (evalDepth >= kMaxEvalDepth) {
        throw CompilerException("Internal compiler error: Recursion depth limit (" + std::to_string(kMaxEvalDepth) +
                                ") exceeded during program evaluation");
    }
    if (belowStackFloor(evalStackFloor)) {
        throw CompilerException(nestingTooDeepForStack(evalDepth, kMaxEvalDepth, "program evaluation"));
    }
    // A stopped compile ends here rather than going on with empty results.
    if (--nodesUntilPoll == 0) {
        nodesUntilPoll = kNodesPerPoll;
        if (cancelTarget != nullptr && !cancelCallback.expired() && cancelTarget->poll()) {
            // Every later evaluation stops as well, should a caller go on.
            nodesUntilPoll = 1;
            throw CompileCancelled();
        }
    }
    stampLine(node->line);

    if (isStatementKind(node->kind)) {
        return evalStatementKind(node, scope);
    }
    switch (node->kind) {
    case ExpressionKind::eARRAY:
        return evalArray(node, scope);
    case ExpressionKind::eARGLIST:
        return evalArgList(node, scope);
    case ExpressionKind::eLABEL: {
        auto result = makeEvalResults();
        const std::string name = !node->children.empty() && node->children[0] ? node->children[0]->text() : "";
        result->addAsm(asmCommands->label(name));
        return result;
    }
    case ExpressionKind::eVARIABLETYPE:
        return nullptr;
    case ExpressionKind::eVALUE:
        return evalValue(node);
    default:
        break;
    }
    throw CompilerException("Internal compiler error: type " + Expression::kindName(node->kind) +
                            " should never need to be evaluated.");
}

Compiler::Result Compiler::evalStatementList(const ExpressionPtr& list, const Scope& scope)
{
    auto result = makeEvalResults();
    std::shared_ptr<Node> lastNode;
    const auto& children = list->children;
    const bool gathersValues = list.get() != programList;
    // A list that gathers no values still answers with the last value of
    // its statements when it returns: that is all its own list reads of it.
    Result lastValued;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // A list straight inside the program's own list (the statements
        // after a declaration) is the program's list as well.
        const bool nestedProgramList =
            !gathersValues && children[i] && children[i]->kind == ExpressionKind::eSTMTLIST;
        if (nestedProgramList) {
            programList = children[i];
        }
        const Result statement = evalStatement(children[i], scope);
        programList = gathersValues ? programList : list.get();
        if (!statement) {
            // An empty statement (a lone ";" or "{}") is reported but does not
            // cut off the statements after it.
            warning(ErrorMessages::format(msg::kBrokenOrEmptyList, "statement"), -1);
            continue;
        }
        if (gathersValues) {
            result->takeAsmList(statement);
            result->values.append(statement->values);
        } else {
            if (statement.use_count() == 1) {
                programPieces.take(std::move(statement->code));
            } else {
                programPieces.append(statement->code);
            }
            if (!statement->values.empty()) {
                lastValued = statement;
            }
        }

        if (statement->returned) {
            const auto& returning = children[i];
            const bool isReturn = returning->kind == ExpressionKind::eCOMMAND &&
                                  returning->command == ExpressionCommand::eRETURN;
            if (isReturn && i + 1 < children.size()) {
                const auto& next = children[i + 1];
                warning(ErrorMessages::text(msg::kUnreachableCommand), next && next->line >= 0 ? next->line : -1);
            }
            if (statement->values.empty()) {
                scope->setReturnValue(Value());
            } else {
                const EvalResultValue& returned = statement->values.back();
                scope->setReturnValue(returned.value, unboundOrNone(returned.valueKind), returned.identity);
            }
            if (!gathersValues && lastValued) {
                result->values.append(lastValued->values);
            }
            result->returned = true;
            break;
        }

        if (buildTexts) {
            result->text += i > 0 ? ", " : "";
            result->text += statement->text;
        }
        if (statement->node) {
            // Track the chain's end so that long lists stay linear.
            if (!result->node) {
                result->node = statement->node;
                lastNode = lastNextNode(result->node);
            } else {
                if (!lastNode) {
                    lastNode = lastNextNode(result->node);
                }
                lastNode->next = statement->node;
                lastNode = lastNextNode(statement->node);
            }
        }
    }
    return result;
}

Compiler::Result Compiler::evalStatement(const ExpressionPtr& node, const Scope& scope)
{
    if (!node) {
        return nullptr;
    }
    stampLine(node->line);
    if (!isStatementKind(node->kind)) {
        throw CompilerException("Internal compiler error: type " + Expression::kindName(node->kind) +
                                " should never appear in a statement list.");
    }
    return evalStatementKind(node, scope);
}

bool Compiler::isStatementKind(ExpressionKind kind)
{
    switch (kind) {
    case ExpressionKind::eCOMMAND:
    case ExpressionKind::eFUNCTION:
    case ExpressionKind::eFUNCTIONCALL:
    case ExpressionKind::eVARIABLE:
    case ExpressionKind::eOPERATOR:
    case ExpressionKind::eDECLLIST:
    case ExpressionKind::eSTMTLIST:
        return true;
    default:
        return false;
    }
}

Compiler::Result Compiler::evalStatementKind(const ExpressionPtr& node, const Scope& scope)
{
    switch (node->kind) {
    case ExpressionKind::eCOMMAND:
        return evalCommand(node, scope);
    case ExpressionKind::eFUNCTION:
        return evalFunction(node, scope);
    case ExpressionKind::eFUNCTIONCALL:
        return evalFunctionCall(node, scope);
    case ExpressionKind::eVARIABLE:
        return evalVariable(node, scope);
    case ExpressionKind::eOPERATOR:
        return evalOperator(node, scope);
    case ExpressionKind::eDECLLIST:
        return evalDeclaration(node, scope);
    case ExpressionKind::eSTMTLIST:
    default:  // callers admit only the statement kinds
        return evalStatementList(node, scope);
    }
}

Compiler::Result Compiler::evalValue(const ExpressionPtr& node)
{
    auto result = makeEvalResults();
    if (node->varType == VarType::eSTRING) {
        const std::string text = stripQuotes(node->text());
        result->setStringValue(VarType::eSTRING, text);
        if (buildTexts) {
            result->text = text;
        }
    } else {
        result->setConstDouble(node->number());
        if (buildTexts) {
            result->text = numberText(node->number());
        }
    }
    return result;
}

Compiler::Result Compiler::evalVariable(const ExpressionPtr& node, const Scope& scope)
{
    auto result = makeEvalResults();
    // A name interned by the parser is read through its symbol, which
    // carries its hash.
    const Symbol* symbol = node->symbol();
    const std::string& name = symbol != nullptr ? symbol->name : node->text();
    if (buildTexts) {
        result->text = name;
    }
    // A target of "=" need not hold a value yet.
    const bool required = node->direction != Expression::IN;
    try {
        switch (node->varType) {
        case VarType::eNOTYPE: {
            // A var in a dry run need not hold a value: its code never runs.
            const bool checkVar = required && !scope->dryRun;
            if (auto value = symbol != nullptr ? scope->read(*symbol, required, checkVar)
                                               : scope->read(name, required, checkVar)) {
                if (value->varType == VarType::eWAVE) {
                    if (required && Resources::namesNoWave(*value)) {
                        giveDeclaredWave(*value, name, symbol, *scope);
                    }
                    followSetApart(*value);
                }
                result->setValue(std::move(*value));
            }
            break;
        }
        case VarType::eVAR:
            scope->addVar(name, ValueKind::eNONE);
            result->setRegister(VarType::eVAR, AsmRegister(scope->getRegister(name)));
            break;
        case VarType::eSTRING:
            scope->addString(name, ValueKind::eNONE);
            result->setVarType(VarType::eSTRING);
            break;
        case VarType::eCONST:
            if (symbol != nullptr) {
                scope->addConst(*symbol, ValueKind::eNONE);
            } else {
                scope->addConst(name, ValueKind::eNONE);
            }
            result->setVarType(VarType::eCONST);
            break;
        case VarType::eCVAR:
            if (symbol != nullptr) {
                scope->addCvar(*symbol, ValueKind::eNONE);
            } else {
                scope->addCvar(name, ValueKind::eNONE);
            }
            result->setVarType(VarType::eCVAR);
            break;
        case VarType::eWAVE: {
            const std::string wave = wavetableFront->newGeneratedWaveform(name)->name;
            scope->addWaveValue(name, wave);
            result->setStringValue(VarType::eWAVE, wave);
            break;
        }
        default:
            error(ErrorMessages::format(msg::kCannotAssignTypeless, name), node->line);
            break;
        }
    } catch (const ResourcesException& e) {
        error(e.what(), node->line);
    }
    return result;
}

void Compiler::giveDeclaredWave(EvalResultValue& wave, const std::string& name, const Symbol* symbol,
                                Resources& scope)
{
    // The wave a pass took back from the name's declaration, made again
    // where the name is read, so that every use meets a wave declared
    // without a value and none meets the name of one that is gone.
    std::string given = wavetableFront->newGeneratedWaveform(name)->name;
    if (symbol != nullptr) {
        scope.giveWave(*symbol, given);
    } else {
        scope.giveWave(name, given);
    }
    wave.value = Value(std::move(given));
}

}  // namespace velora
