// The parse step: the front end does the work, the compiler keeps the lines.

#include "codegen/Compiler.hpp"

#include "frontend/OrdoParser.hpp"

#include <iostream>

namespace velora {

std::string Compiler::normalizeLineEndings(const std::string& source)
{
    return OrdoParser::normalizeLineEndings(source);
}

std::shared_ptr<Expression> Compiler::parse(const std::string& source)
{
    std::shared_ptr<Expression> root = parseText(SourceText(source));
    if (root) {
        parsedTrees.push_back(root);
    }
    return root;
}

std::shared_ptr<Expression> Compiler::parseText(SourceText text)
{
    std::shared_ptr<Expression> root = OrdoParser::parse(parserContext, text);
    sourceLines.append(std::move(text));
    return root;
}

void Compiler::printAst(const ExpressionPtr& root, const std::string& indent)
{
    OrdoParser::printAst(std::cout, root, indent);
}

}  // namespace velora
