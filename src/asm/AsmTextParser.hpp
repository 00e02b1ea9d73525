#pragma once

#include "asm/AsmExpression.hpp"

#include <memory>
#include <string>

namespace velora {

class AsmParserContext;

// Scans and parses one line of assembler text. Null for an empty or
// comment-only line and for a line that failed; the reasons have been
// reported through the context.
std::shared_ptr<AsmExpression> parseAsmTextLine(AsmParserContext& context, const std::string& line);

}  // namespace velora
