#pragma once

#include "asm/AsmExpression.hpp"
#include "support/Reporter.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace velora {

// The state that the assembler-text scanner, its parser and the assembler
// share. It outlives each line's parse: comment flags, line and statement
// counters, and the label names seen so far carry over to the next line.
class AsmParserContext {
public:
    // Clears the flags and sets the line to 1; the statement count, the
    // optimisation flag and the label names stay.
    void reset();

    // Comment state, driven by the scanner. A line comment cannot start
    // inside a block comment and vice versa.
    bool isInComment() const { return flags_[eIN_COMMENT]; }
    void beginBlockComment();
    void endBlockComment();
    void beginLineComment();
    void endLineComment();
    // The "//" comment state of the current line.
    bool commentSeen() const { return flags_[eIN_LINE_COMMENT]; }
    // Run between lines: a line comment ends with its line, a block comment
    // stays open until its "*/".
    void endOfLine() { endLineComment(); }

    bool hasError() const { return flags_[eERROR]; }
    void setError() { flags_[eERROR] = true; }

    bool optimisationAllowed() const { return optimisationAllowed_; }
    void disableOptimization() { optimisationAllowed_ = false; }
    void enableOptimization() { optimisationAllowed_ = true; }

    int32_t line() const { return line_; }
    void nextLine() { ++line_; }
    int32_t statementCount() const { return statementCount_; }
    void nextStatement() { ++statementCount_; }

    bool hasLabel(const std::string& name) const;
    void addLabel(const std::string& name);

    // Copies a C string into the pool and returns the copy, which lives until
    // freeStrings.
    char* keepString(const char* text);
    void freeStrings();

    void setErrorCallback(LineReporter callback) { errorCallback_ = std::move(callback); }
    // To the callback with the current line; without one, logged as a warning.
    void report(const std::string& text);
    // The parser's error routine: reports, marks the error, returns 1.
    int syntaxError(const std::string& text);

    // A placeholder line: its node text is what follows the one '#'.
    std::unique_ptr<AsmExpression> makePlaceholder(const char* text);

private:
    // 64-bit FNV-1a.
    struct NameHash {
        std::size_t operator()(const std::string& name) const noexcept;
    };

    enum Flag { eIN_COMMENT = 0, eIN_LINE_COMMENT = 1, eIN_BLOCK_COMMENT = 2, eERROR = 3 };

    std::array<bool, 4> flags_{};
    bool optimisationAllowed_ = true;
    int32_t line_ = 0;
    int32_t statementCount_ = 0;
    LineReporter errorCallback_;
    std::vector<std::unique_ptr<char[]>> stringPool_;
    std::unordered_set<std::string, NameHash> labelNames_;
};

}  // namespace velora
