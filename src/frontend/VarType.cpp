/*
 * Names each VarType for messages and builds the exception that combineVarTypes throws for a kind
 * outside the enumeration.
 */
#include "frontend/VarType.hpp"

#include "frontend/VarTypeException.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

std::string varTypeName(VarType type)
{
    switch (type) {
    case VarType::eVOID: return "void";
    case VarType::eVAR: return "var";
    case VarType::eSTRING: return "string";
    case VarType::eCONST: return "const";
    case VarType::eWAVE: return "wave";
    case VarType::eCVAR: return "cvar";
    default: return "notype";
    }
}

void varTypes::failToCombine(VarType first, VarType second)
{
    // An out-of-range kind shows as notype in this message, because varTypeName falls back to that
    // name.
    throw VarTypeException(ErrorMessages::format(msg::kCannotCombine, varTypeName(first), varTypeName(second)));
}

}  // namespace velora
