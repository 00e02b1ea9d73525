#pragma once

#include "frontend/AsmRegister.hpp"
#include "frontend/Value.hpp"
#include "frontend/ValueKind.hpp"
#include "frontend/VarType.hpp"

namespace velora {

// One value produced by evaluating a construct: a compile-time value, or the
// register that holds it at run time (absent when the value needs none).
struct EvalResultValue {
    VarType varType = VarType::eNOTYPE;
    ValueKind valueKind = ValueKind::eNONE;
    Value value;
    AsmRegister reg{-1};
};

}  // namespace velora
