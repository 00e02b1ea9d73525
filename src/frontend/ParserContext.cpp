/*
 * Holds the mutable state of one parse and the node builders that the grammar's actions call.
 * reset() must run before each parse: it clears the comment and error flags, the held reports, any
 * pending exception and the parser's extra stacks. Messages go through report(), which either
 * queues them while holding or hands them to the callback. An exception from scanning or a
 * cancellation is parked in pending_ and rethrown once the parser has unwound. The builders create
 * nodes in tree_, which startTree() and takeTree() replace with a fresh tree, so tree_ is never
 * null.
 */
#include "frontend/ParserContext.hpp"

#include "support/CancelScope.hpp"
#include "support/Logging.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace velora {

void ParserContext::reset()
{
    inComment_ = false;
    inLineComment_ = false;
    inBlockComment_ = false;
    errorSeen_ = false;
    line_ = 1;
    pending_ = nullptr;
    holding_ = false;
    held_.clear();
    // Frees both extra parser stacks through their free() deleter, including any stack that a
    // thrown exception left allocated.
    for (auto& stack : parserStacks_) {
        stack.reset();
    }
    // Cleared only here, since allocateParserStack only ever sets it.
    parserOutOfMemory_ = false;
}

void ParserContext::setErrorCallback(LineReporter callback)
{
    errorCallback_ = std::move(callback);
}

void ParserContext::report(const std::string& message)
{
    // The line is captured now because line_ moves on before the held reports are delivered.
    if (holding_) {
        held_.push_back({line_, message});
        return;
    }
    deliver(line_, message);
}

void ParserContext::deliver(int line, const std::string& message)
{
    // An empty callback falls back to a warning in the log, so a message is not lost when no
    // callback was set.
    if (errorCallback_) {
        errorCallback_(message, line);
        return;
    }
    VELORA_LOG(logging::Severity::warning) << "Line " << line << ": Warning not tracked: " << message;
}

void ParserContext::holdReports()
{
    holding_ = true;
}

void ParserContext::deliverHeldReports()
{
    holding_ = false;
    // The queue is moved out before delivering, so a callback that starts holding and reports
    // again appends to a fresh held_ and not to the vector being walked. clear() puts the
    // moved-from member into a known empty state.
    std::vector<HeldReport> held = std::move(held_);
    held_.clear();
    for (const HeldReport& report : held) {
        deliver(report.line, report.message);
    }
}

void ParserContext::dropHeldReports()
{
    holding_ = false;
    held_.clear();
}

void ParserContext::rethrowPendingException()
{
    if (pending_) {
        // Cleared before rethrowing, so a second call after the caller catches does nothing.
        std::exception_ptr pending = std::exchange(pending_, nullptr);
        std::rethrow_exception(pending);
    }
}

bool ParserContext::askToStop()
{
    // Restarts the countdown whatever the answer, so with kTokensPerCancelCheck at 4096 the host
    // is next asked 4096 tokens later.
    tokensToCancelCheck_ = kTokensPerCancelCheck;
    try {
        stopIfCancelled();
    } catch (const CompileCancelled&) {
        // Only a cancellation is parked; any other exception from stopIfCancelled propagates out
        // of this method.
        pending_ = std::current_exception();
        return true;
    }
    return false;
}

void ParserContext::startTree()
{
    tree_ = std::make_unique<SyntaxTree>();
}

std::unique_ptr<SyntaxTree> ParserContext::takeTree()
{
    // The fresh tree keeps the builders usable after the handover; the caller owns the returned
    // tree and every node built into it.
    return std::exchange(tree_, std::make_unique<SyntaxTree>());
}

Expression* ParserContext::defaultNode()
{
    return tree_->make();
}

void ParserContext::adopt(Expression& parent, Expression* child)
{
    tree_->append(parent, child);
}

Expression* ParserContext::makeNumber(double value)
{
    Expression* node = newNode(ExpressionKind::eVALUE);
    node->mark = 2;
    tree_->setNumber(*node, value);
    return node;
}

Expression* ParserContext::makeString(const char* literal)
{
    Expression* node = newNode(ExpressionKind::eVALUE);
    node->mark = 2;
    node->varType = VarType::eSTRING;
    node->setSymbol(tree_->intern(literal));
    return node;
}

Expression* ParserContext::makeVariable(const char* name)
{
    Expression* node = newNode(ExpressionKind::eVARIABLE);
    node->setSymbol(tree_->intern(name));
    return node;
}

Expression* ParserContext::makeVarType(VarType type)
{
    Expression* node = newNode(ExpressionKind::eVARIABLETYPE);
    node->varType = type;
    return node;
}

Expression* ParserContext::makeNode(ExpressionKind kind, Expression* first, Expression* second)
{
    Expression* node = newNode(kind);
    tree_->setChildren(*node, {first, second});
    return node;
}

Expression* ParserContext::makeArray(Expression* array, Expression* index)
{
    return makeNode(ExpressionKind::eARRAY, array, index);
}

Expression* ParserContext::makeOperator(Expression* left, Expression* right, ExpressionOperator op)
{
    Expression* node = makeNode(ExpressionKind::eOPERATOR, left, right);
    node->op = op;
    return node;
}

Expression* ParserContext::makeCompoundAssignment(Expression* target, Expression* value, ExpressionOperator op)
{
    // Example: a += b gives ASSIGN(copy of a, OPERATOR(a, b, +)). The original target sits under
    // the operator and the copy is the assignment's left side. A null target gets a default node
    // in its place.
    Expression* inner = makeOperator(target, value, op);
    // The copy shares the target's children (an array element's index).
    Expression* targetCopy = target != nullptr ? tree_->copy(*target) : defaultNode();
    return makeOperator(targetCopy, inner, ExpressionOperator::eASSIGN);
}

Expression* ParserContext::makeFunctionCall(Expression* callee, Expression* arguments)
{
    Expression* node = makeNode(ExpressionKind::eFUNCTIONCALL, callee, arguments);
    node->mark = 2;
    return node;
}

Expression* ParserContext::makeCommand(ExpressionCommand command, std::initializer_list<Expression*> children)
{
    Expression* node = newNode(ExpressionKind::eCOMMAND);
    node->command = command;
    tree_->setChildren(*node, children.begin(), children.size());
    return node;
}

Expression* ParserContext::makeConditional(Expression* condition, Expression* ifTrue, Expression* ifFalse)
{
    return makeCommand(ExpressionCommand::eCONDEXPR, {condition, ifTrue, ifFalse});
}

Expression* ParserContext::makeIf(Expression* condition, Expression* statement)
{
    return makeCommand(ExpressionCommand::eIF, {condition, statement});
}

Expression* ParserContext::makeIfElse(Expression* condition, Expression* statement, Expression* elseStatement)
{
    return makeCommand(ExpressionCommand::eIFELSE, {condition, statement, elseStatement});
}

Expression* ParserContext::makeSwitch(Expression* value, Expression* body)
{
    return makeCommand(ExpressionCommand::eSWITCH, {value, body});
}

Expression* ParserContext::makeCase(Expression* value, Expression* statement)
{
    Expression* node = makeCommand(ExpressionCommand::eCASE, {value, statement});
    if (statement != nullptr) {
        node->line -= 1;
    }
    return node;
}

Expression* ParserContext::makeWhile(Expression* condition, Expression* statement)
{
    return makeCommand(ExpressionCommand::eWHILE, {condition, statement});
}

Expression* ParserContext::makeDoWhile(Expression* condition, Expression* statement)
{
    return makeCommand(ExpressionCommand::eDOWHILE, {statement, condition});
}

Expression* ParserContext::makeFor(Expression* init, Expression* condition, Expression* step, Expression* statement)
{
    return makeCommand(ExpressionCommand::eFOR, {init, condition, step, statement});
}

Expression* ParserContext::makeRepeat(Expression* count, Expression* statement)
{
    return makeCommand(ExpressionCommand::eREPEAT, {count, statement});
}

// Flattens the declarator: its children after the first move up, giving the order declarator, the
// declarator's later children, body, type. Example: a declarator with children [n, p, q] becomes
// function [declarator(n), p, q, body, type].
Expression* ParserContext::makeFunction(Expression* declarator, Expression* body, Expression* type)
{
    Expression* node = newNode(ExpressionKind::eFUNCTION);
    adopt(*node, declarator);
    if (declarator != nullptr) {
        const ExpressionList& declared = declarator->children;
        for (std::size_t i = 1; i < declared.size(); ++i) {
            adopt(*node, declared[i]);
        }
        // Leaves the declarator only its first child, so the moved children are not reachable from
        // two parents.
        declarator->children.truncate(1);
    }
    adopt(*node, body);
    adopt(*node, type);
    return node;
}

Expression* ParserContext::appendToList(ExpressionKind kind, Expression* list, Expression* item)
{
    // Example for a, b, c: the first call, with list a (not an ARGLIST), makes ARGLIST(a, b). The
    // next call finds that ARGLIST and adopts c, giving ARGLIST(a, b, c). A null list also makes a
    // new node, with the null passed as its first child.
    if (list == nullptr || list->kind != kind) {
        return makeNode(kind, list, item);
    }
    adopt(*list, item);
    return list;
}

Expression* ParserContext::appendArgument(Expression* list, Expression* item)
{
    return appendToList(ExpressionKind::eARGLIST, list, item);
}

Expression* ParserContext::appendDeclarator(Expression* list, Expression* item)
{
    return appendToList(ExpressionKind::eDECLLIST, list, item);
}

Expression* ParserContext::appendParameter(Expression* list, Expression* item)
{
    return appendToList(ExpressionKind::ePARAMLIST, list, item);
}

Expression* ParserContext::appendStatement(Expression* list, Expression* item)
{
    return appendToList(ExpressionKind::eSTMTLIST, list, item);
}

Expression* ParserContext::setDeclarationType(Expression* list, Expression* typeNode, bool typeStillUsed)
{
    // Null list or type nodes are replaced by default nodes, so the code below never dereferences
    // null.
    if (list == nullptr) {
        list = defaultNode();
    }
    if (typeNode == nullptr) {
        typeNode = defaultNode();
    }

    if (list->kind != ExpressionKind::eDECLLIST) {
        // A single declarator takes the type and is restamped with the current line.
        list->varType = typeNode->varType;
        list->line = line_;
    } else {
        for (const auto& child : list->children) {
            if (child) {
                // Recursion passes true, so only the top-level call may recycle typeNode, and it
                // does so once, after every declarator has copied its type.
                setDeclarationType(child, typeNode, true);
            }
        }
    }
    // A dropped type node goes back to the tree for the next node.
    if (!typeStillUsed && typeNode != list) {
        tree_->recycle(typeNode);
    }
    return list;
}

void* ParserContext::allocateParserStack(std::size_t bytes) noexcept
{
    // Takes the first empty slot of the two. A failed malloc leaves the slot empty and sets the
    // out-of-memory flag, which stays set until reset().
    for (auto& stack : parserStacks_) {
        if (!stack) {
            stack.reset(std::malloc(bytes));
            parserOutOfMemory_ = parserOutOfMemory_ || !stack;
            return stack.get();
        }
    }
    // When both slots are in use, null is returned without setting the flag.
    return nullptr;
}

void ParserContext::freeParserStack(void* block) noexcept
{
    // A block that matches no slot is ignored; a null block matches an empty slot, and resetting
    // that slot does nothing.
    for (auto& stack : parserStacks_) {
        if (stack.get() == block) {
            stack.reset();
            return;
        }
    }
}

void throwScannerFailure(const char* message)
{
    static constexpr std::string_view kOutOfMemory = "out of dynamic memory";
    // The message is matched as a prefix, so any scanner message beginning with that phrase
    // becomes std::bad_alloc, and callers handle it like any other allocation failure.
    if (std::string_view(message).starts_with(kOutOfMemory)) {
        throw std::bad_alloc();
    }
    throw std::runtime_error(message);
}

}  // namespace velora
