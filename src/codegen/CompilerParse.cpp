// The parse step: the front end does the work, the compiler keeps the lines.

#include "codegen/Compiler.hpp"

#include "frontend/OrdoParser.hpp"

#include <iostream>

namespace velora {

std::string Compiler::normalizeLineEndings(const std::string& source)
{
    return OrdoParser::normalizeLineEndings(source);
}

Compiler::ExpressionPtr Compiler::parse(const std::string& source)
{
    return parseText(SourceText(source));
}

Compiler::ExpressionPtr Compiler::parseText(SourceText text)
{
    ExpressionPtr root = OrdoParser::parse(parserContext, text);
    sourceLines.append(std::move(text));
    return root;
}

void Compiler::printAst(const ExpressionPtr& root, const std::string& indent)
{
    OrdoParser::printAst(std::cout, root, indent);
}

}  // namespace velora
