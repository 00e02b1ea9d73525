#pragma once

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

// The kind of the result of a binary operation. Not symmetric: the
// evaluators state which operand they pass first. Throws VarTypeException
// (msg::kCannotCombine) for a value outside the enumeration.
VarType combineVarTypes(VarType first, VarType second);

}  // namespace velora
