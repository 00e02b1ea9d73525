#pragma once

#include "frontend/Expression.hpp"
#include "frontend/SyntaxTree.hpp"
#include "frontend/VarType.hpp"
#include "support/Reporter.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace velora {

// The state that the Ordo scanner and parser share during one parse: comment
// state, the line counter, the error flag and the receiver of their messages.
// It also builds the syntax tree for the grammar's actions.
//
// The builders make their nodes in the context's syntax tree, which the
// parse step takes over when it is done; the grammar passes nodes on until
// another builder stores them as children. Every node is stamped with the
// current line.
class ParserContext {
public:
    // Clears the flags and sets the line to 1; called before every parse.
    void reset();

    int line() const noexcept { return line_; }
    void nextLine() noexcept { ++line_; }

    // Inline: the scanner ends a line comment at every line end.
    bool isInComment() const noexcept { return inComment_; }
    void beginBlockComment() noexcept { markComment(inBlockComment_, inLineComment_, true); }
    void endBlockComment() noexcept { markComment(inBlockComment_, inLineComment_, false); }
    void beginLineComment() noexcept { markComment(inLineComment_, inBlockComment_, true); }
    void endLineComment() noexcept { markComment(inLineComment_, inBlockComment_, false); }

    void setError() noexcept { errorSeen_ = true; }
    bool hasError() const noexcept { return errorSeen_; }

    void setErrorCallback(LineReporter callback);
    // Hands the message to the callback at the current line, or logs it when
    // there is none. Does not set the error flag.
    void report(const std::string& message);

    // While reports are held they are kept, with their lines, instead of
    // handed on: a parse that may be repeated must report once.
    void holdReports();
    // Hands the held reports on, in order, and stops holding.
    void deliverHeldReports();
    // Forgets the held reports and stops holding.
    void dropHeldReports();

    // An exception raised while scanning is kept here so that the parser can
    // unwind and release its nodes before it reaches the caller.
    void setPendingException(std::exception_ptr exception) noexcept { pending_ = std::move(exception); }
    bool hasPendingException() const noexcept { return static_cast<bool>(pending_); }
    // Rethrows the kept exception, if any, and forgets it.
    void rethrowPendingException();

    // Asked at every token: true once the compile's host has asked to stop,
    // with the cancellation kept as the pending exception. The host is
    // asked every few thousand tokens.
    bool stopRequested()
    {
        if (--tokensToCancelCheck_ != 0) {
            return false;
        }
        return askToStop();
    }

    // The parser's stacks, beyond the room it starts with, grow in memory
    // the context owns, so that a parse that an exception leaves frees them
    // too (at the next reset at the latest), and that a stack that cannot
    // grow for want of memory is told from one at its depth limit: both
    // end the parse with "memory exhausted", only the second is the
    // program's error. The parser holds two at most, the old and the new.
    void* allocateParserStack(std::size_t bytes) noexcept;
    void freeParserStack(void* block) noexcept;
    // Whether a stack could not grow since the last reset.
    bool parserOutOfMemory() const noexcept { return parserOutOfMemory_; }

    // A fresh tree for the nodes built from now on; the nodes built so far
    // go with the old one.
    void startTree();
    // The tree the builders have filled; a fresh one takes its place.
    std::unique_ptr<SyntaxTree> takeTree();

    Expression* makeNumber(double value);
    Expression* makeString(const char* literal);
    Expression* makeVariable(const char* name);
    Expression* makeVarType(VarType type);

    Expression* makeNode(ExpressionKind kind, Expression* first, Expression* second);
    Expression* makeArray(Expression* array, Expression* index);
    Expression* makeOperator(Expression* left, Expression* right, ExpressionOperator op);
    // a op= b: "=" over a copy of a and the operator node (a, b).
    Expression* makeCompoundAssignment(Expression* target, Expression* value, ExpressionOperator op);
    Expression* makeFunctionCall(Expression* callee, Expression* arguments);

    Expression* makeCommand(ExpressionCommand command, std::initializer_list<Expression*> children = {});
    Expression* makeConditional(Expression* condition, Expression* ifTrue, Expression* ifFalse);
    Expression* makeIf(Expression* condition, Expression* statement);
    Expression* makeIfElse(Expression* condition, Expression* statement, Expression* elseStatement);
    Expression* makeSwitch(Expression* value, Expression* body);
    Expression* makeCase(Expression* value, Expression* statement);
    Expression* makeWhile(Expression* condition, Expression* statement);
    // Children: statement, then condition.
    Expression* makeDoWhile(Expression* condition, Expression* statement);
    Expression* makeFor(Expression* init, Expression* condition, Expression* step, Expression* statement);
    Expression* makeRepeat(Expression* count, Expression* statement);
    Expression* makeFunction(Expression* declarator, Expression* body, Expression* type);

    // A list of one item is the item itself; a list that starts with a list
    // of the same kind takes the following items.
    Expression* appendToList(ExpressionKind kind, Expression* list, Expression* item);
    Expression* appendArgument(Expression* list, Expression* item);
    Expression* appendDeclarator(Expression* list, Expression* item);
    Expression* appendParameter(Expression* list, Expression* item);
    Expression* appendStatement(Expression* list, Expression* item);

    // Gives every declarator of the list the type of typeNode; typeNode is
    // dropped unless typeStillUsed (it stays in the tree, unreferenced).
    Expression* setDeclarationType(Expression* list, Expression* typeNode, bool typeStillUsed);

private:
    static constexpr uint32_t kTokensPerCancelCheck = 4096;

    bool askToStop();
    // Inline: every token that becomes a node comes here.
    Expression* newNode(ExpressionKind kind) { return tree_->make(kind, line_); }
    void adopt(Expression& parent, Expression* child);
    void deliver(int line, const std::string& message);
    Expression* defaultNode();

    struct HeldReport {
        int line;
        std::string message;
    };

    bool inComment_ = false;
    bool inLineComment_ = false;
    bool inBlockComment_ = false;
    // Inside a comment of the other kind, a comment of this kind neither
    // starts nor ends.
    void markComment(bool& thisKind, bool otherKind, bool inside) noexcept
    {
        if (!otherKind) {
            inComment_ = inside;
            thisKind = inside;
        }
    }
    bool errorSeen_ = false;
    int line_ = 1;
    LineReporter errorCallback_;
    std::exception_ptr pending_;
    uint32_t tokensToCancelCheck_ = kTokensPerCancelCheck;
    bool holding_ = false;
    std::vector<HeldReport> held_;
    std::unique_ptr<SyntaxTree> tree_ = std::make_unique<SyntaxTree>();
    struct FreeBlock {
        void operator()(void* block) const noexcept { std::free(block); }
    };
    std::array<std::unique_ptr<void, FreeBlock>, 2> parserStacks_;
    bool parserOutOfMemory_ = false;
};

// What the scanner does where flex would print a fatal error and end the
// process: its allocation failures are std::bad_alloc, the rest
// std::runtime_error with flex's message.
[[noreturn]] void throwScannerFailure(const char* message);

}  // namespace velora
