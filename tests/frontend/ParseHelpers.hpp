#pragma once

#include "frontend/Expression.hpp"
#include "frontend/OrdoParser.hpp"
#include "frontend/ParserContext.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velora::test {

struct ReportedMessage {
    int line;
    std::string text;
};

// What one parse produced: the tree, the messages the context reported and
// the text of the exception that ended it, if any.
struct ParseOutcome {
    std::shared_ptr<Expression> root;
    std::vector<ReportedMessage> messages;
    std::string exception;
    std::vector<std::string> sourceLines;
};

// Parses as the compiler does: every reported message is an error and sets
// the context's error flag.
ParseOutcome parseProgram(const std::string& text);

// A compact rendering of a tree: operators and commands as
// "(name child ...)", lists as "[stmt ...]", null as "null", declared
// types as ":type".
std::string shape(ExpressionRef node);

}  // namespace velora::test
