// Feeds arbitrary bytes through the parse step as a compile runs it: line
// ends normalised, parsed, then the tree copied, dumped and released.

#include "frontend/Expression.hpp"
#include "frontend/OrdoParser.hpp"
#include "frontend/ParserContext.hpp"
#include "support/CompilerException.hpp"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    velora::ParserContext context;
    context.setErrorCallback([&](const std::string&, int) { context.setError(); });
    std::vector<std::string> lines;
    try {
        auto root = velora::OrdoParser::parse(context, velora::OrdoParser::normalizeLineEndings(text), lines);
        auto copy = velora::deepCopyExpression(root);
        std::ostringstream dump;
        velora::OrdoParser::printAst(dump, copy, "");
    } catch (const velora::CompilerException&) {
        // A syntax error: the expected way for most inputs to end.
    }
    return 0;
}
