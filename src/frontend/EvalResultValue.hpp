#pragma once

#include "frontend/AsmRegister.hpp"
#include "frontend/Value.hpp"
#include "frontend/ValueKind.hpp"
#include "frontend/VarType.hpp"

#include <cstdint>

namespace velora {

// One value produced by evaluating a construct: a compile-time value, or the
// register that holds it at run time (absent when the value needs none).
struct EvalResultValue {
    VarType varType = VarType::eNOTYPE;
    ValueKind valueKind = ValueKind::eNONE;
    Value value;
    AsmRegister reg{-1};
    // A wave value only: which of the generator calls that gave the named
    // wave this value stands for (0 the call that made it). Equal generated
    // waves share one record until a store sets an identity apart.
    uint32_t identity = 0;
};

}  // namespace velora
