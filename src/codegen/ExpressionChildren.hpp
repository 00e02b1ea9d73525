#pragma once

#include "frontend/Expression.hpp"

#include <cstddef>
#include <memory>

namespace velora {

// The child in a slot of a node, null when the slot is absent or empty: the
// parser leaves out the optional parts of statements (a for loop's
// initializer, a case's statement, an else branch written "{}"). A null node
// has no children, so slots can be followed down without checks between.
inline Expression* childAt(ExpressionRef node, std::size_t index)
{
    return node && index < node->children.size() ? node->children[index] : nullptr;
}

// The line to report a message about a node at: its own line, or -1 (the line
// being evaluated) when it has none.
inline int messageLine(ExpressionRef node)
{
    return node && node->line >= 0 ? node->line : -1;
}

}  // namespace velora
