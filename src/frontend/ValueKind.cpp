/*
 * Names value kinds for messages and merges the kinds of two operands: a missing kind yields the
 * other, eARG beats every other kind, and eBOOL beats eVECT.
 */
#include "frontend/ValueKind.hpp"

namespace velora {

std::string valueKindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::eBOOL: return "bool";
    case ValueKind::eARG: return "arg";
    case ValueKind::eVECT: return "vect";
    default: return "none";
    }
}

ValueKind mergeValueKinds(ValueKind first, ValueKind second)
{
    if (first == ValueKind::eNONE) {
        return second;
    }
    if (second == ValueKind::eNONE) {
        return first;
    }
    if (first == ValueKind::eARG || second == ValueKind::eARG) {
        return ValueKind::eARG;
    }
    if (first == ValueKind::eBOOL || second == ValueKind::eBOOL) {
        return ValueKind::eBOOL;
    }
    // Reached only when both kinds are eVECT, and such a pair merges to eNONE.
    return ValueKind::eNONE;
}

}  // namespace velora
