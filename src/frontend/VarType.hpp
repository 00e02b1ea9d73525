#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace velora {

// What kind of name or operand a value belongs to; it decides which code
// path an operator takes (compile-time fold, register code, or wave).
enum class VarType : int32_t {
    eNOTYPE = 0,  // no declared kind yet, e.g. a literal number
    eVOID = 1,
    eVAR = 2,     // run-time variable in a sequencer register
    eSTRING = 3,
    eCONST = 4,   // compile-time constant
    eWAVE = 5,
    eCVAR = 6,    // compile-time variable
};

// "notype", "void", "var", "string", "const", "wave", "cvar"; anything out of
// range reads "notype".
std::string varTypeName(VarType type);

namespace varTypes {

inline constexpr int kCount = 7;

inline constexpr auto kCombined = [] {
    using enum VarType;
    // Rows: first operand, columns: second operand, both in enum order.
    return std::array<std::array<VarType, kCount>, kCount>{{
        //          notype   void   var   string   const    wave   cvar
        /*notype*/ {eNOTYPE, eVOID, eVAR, eSTRING, eCONST, eWAVE, eCVAR},
        /*void  */ {eVOID, eVOID, eVAR, eSTRING, eVAR, eWAVE, eVAR},
        /*var   */ {eVAR, eVOID, eVAR, eSTRING, eVAR, eWAVE, eVAR},
        /*string*/ {eSTRING, eVOID, eVAR, eSTRING, eSTRING, eWAVE, eSTRING},
        /*const */ {eCONST, eVOID, eVAR, eWAVE, eCONST, eWAVE, eCVAR},
        /*wave  */ {eWAVE, eVOID, eVAR, eWAVE, eWAVE, eWAVE, eWAVE},
        /*cvar  */ {eCVAR, eVOID, eVAR, eWAVE, eCVAR, eWAVE, eCVAR},
    }};
}();

inline bool inRange(VarType type)
{
    return static_cast<uint32_t>(type) < static_cast<uint32_t>(kCount);
}

[[noreturn]] void failToCombine(VarType first, VarType second);

}  // namespace varTypes

// The kind of the result of a binary operation. Not symmetric: the
// evaluators state which operand they pass first. Throws VarTypeException
// (msg::kCannotCombine) for a value outside the enumeration.
// Asked at every operator node: kept inline.
inline VarType combineVarTypes(VarType first, VarType second)
{
    if (!varTypes::inRange(first) || !varTypes::inRange(second)) {
        varTypes::failToCombine(first, second);
    }
    return varTypes::kCombined[static_cast<int32_t>(first)][static_cast<int32_t>(second)];
}

}  // namespace velora
