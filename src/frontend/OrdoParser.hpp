#pragma once

#include "frontend/Expression.hpp"
#include "frontend/ParserContext.hpp"
#include "frontend/SourceText.hpp"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velora {

// The two grammars of the language: the exact one, whose tables word the
// syntax errors, and the one with declared precedence that parses the same
// programs into the same trees with fewer reductions.
enum class OrdoGrammarKind {
    eExact,
    ePrecedence,
};

// The parse step of a compile: from program text to syntax tree, and the
// tree's outline dump. The compiler's own parse step calls these.
class OrdoParser {
public:
    // Every CR LF becomes LF when the text holds one; otherwise every lone
    // CR becomes LF.
    static std::string normalizeLineEndings(const std::string& source);

    // Resets the context and parses the text. Scanner and parser messages go
    // through the context's callback. Throws CompilerException "Lexer error
    // while parsing sequence" when the scanner cannot start and "Syntax error
    // while parsing sequence" when the context's error flag is set afterwards;
    // an exception from reading a literal passes through. On success appends
    // the text's lines to sourceLines and returns the root, which keeps the
    // whole tree alive; null for a program without statements.
    static std::shared_ptr<Expression> parse(ParserContext& context, const std::string& source,
                                             std::vector<std::string>& sourceLines);
    // The same over the text in place; the lines stay readable through it.
    static std::shared_ptr<Expression> parse(ParserContext& context, SourceText& source);

    // One pass of one grammar over the text: reports go through the context
    // and set its error flag as they would in parse(); nothing is thrown
    // for them. The root is null after a failed pass.
    static std::shared_ptr<Expression> parseWith(OrdoGrammarKind grammar, ParserContext& context,
                                                 SourceText& source);

    // Appends the lines of the text, split at LF as std::getline splits.
    static void appendLines(const std::string& source, std::vector<std::string>& lines);

    // Writes the tree as an indented outline, one node per line.
    static void printAst(std::ostream& out, ExpressionRef root, const std::string& prefix);
};

}  // namespace velora
