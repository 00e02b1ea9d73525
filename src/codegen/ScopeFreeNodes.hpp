#pragma once

#include "frontend/Expression.hpp"

namespace velora {

// Whether evaluating a node can leave anything in a scope of its own. Reads,
// literals, operators on them and lists of such statements declare nothing
// and make no scope below them, so a scope of their own would only be passed
// through on every look-up. Anything else, and anything nested deeper than a
// condition or a short loop body usually is, may need one.
inline bool mayNeedOwnScope(ExpressionRef node, int depth = 0)
{
    if (!node) {
        return false;
    }
    if (depth > 32 || node->varType != VarType::eNOTYPE) {
        return true;
    }
    switch (node->kind) {
    case ExpressionKind::eVALUE:
        return false;
    case ExpressionKind::eVARIABLE:
        return !node->children.empty();
    case ExpressionKind::eOPERATOR:
    case ExpressionKind::eSTMTLIST:
        for (ExpressionRef child : node->children) {
            if (mayNeedOwnScope(child, depth + 1)) {
                return true;
            }
        }
        return false;
    default:
        return true;
    }
}

}  // namespace velora
