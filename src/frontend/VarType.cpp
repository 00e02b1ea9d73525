#include "frontend/VarType.hpp"

#include "frontend/VarTypeException.hpp"
#include "support/ErrorMessages.hpp"

#include <array>

namespace velora {

namespace {

constexpr int kVarTypeCount = 7;

bool inRange(VarType type)
{
    const auto index = static_cast<int32_t>(type);
    return index >= 0 && index < kVarTypeCount;
}

}  // namespace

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

VarType combineVarTypes(VarType first, VarType second)
{
    using enum VarType;
    // Rows: first operand, columns: second operand, both in enum order.
    static constexpr std::array<std::array<VarType, kVarTypeCount>, kVarTypeCount> kTable{{
        //          notype   void   var   string   const    wave   cvar
        /*notype*/ {eNOTYPE, eVOID, eVAR, eSTRING, eCONST, eWAVE, eCVAR},
        /*void  */ {eVOID, eVOID, eVAR, eSTRING, eVAR, eWAVE, eVAR},
        /*var   */ {eVAR, eVOID, eVAR, eSTRING, eVAR, eWAVE, eVAR},
        /*string*/ {eSTRING, eVOID, eVAR, eSTRING, eSTRING, eWAVE, eSTRING},
        /*const */ {eCONST, eVOID, eVAR, eWAVE, eCONST, eWAVE, eCVAR},
        /*wave  */ {eWAVE, eVOID, eVAR, eWAVE, eWAVE, eWAVE, eWAVE},
        /*cvar  */ {eCVAR, eVOID, eVAR, eWAVE, eCVAR, eWAVE, eCVAR},
    }};
    if (!inRange(first) || !inRange(second)) {
        throw VarTypeException(ErrorMessages::format(msg::kCannotCombine, varTypeName(first), varTypeName(second)));
    }
    return kTable[static_cast<size_t>(first)][static_cast<size_t>(second)];
}

}  // namespace velora
