#pragma once

#include <cstdint>
#include <string>

namespace velora {

// The second field of a result value and of a scope variable.
//
// Unbound values. While a function's definition is evaluated alone, its
// parameters hold no value (eARG), only a stand-in 0 or empty text that no
// check may read, but their kind is known. A construct that needs the value
// passes an unbound value on or does nothing, and the call does the work:
// a fold with an unbound operand is unbound and refuses nothing (an unbound
// divisor is no zero), a wave made with one is an unbound wave, an element
// read or store of a wave parameter or at an index parameter waits
// (Compiler::evalArray), and a user call's value stays unbound when its body
// returns one (Resources::getReturnKind). A call of a built-in, math or
// waveform function with an unbound argument is checked for its shape
// (count, kinds, names: what no value mends) and yields an unbound value of
// the callable's result kind (builtins/CustomFunctions.hpp). So the code
// around such a value judges it by its kind like any other, and leaves what
// its value decides to the binding call, which runs everything again with
// the bound values and gives exactly the direct program's messages, in its
// order; a value refused inside an expansion is reported at the line of the
// outermost call that passed it in (Compiler::argumentErrorLine).
enum class ValueKind : int32_t {
    eNONE = 0,
    eBOOL = 1,
    eARG = 2,   // the value is a user-function argument
    eVECT = 3,
};

// A value that is not known before a call binds the parameters of the
// function whose definition is being evaluated: a parameter's, or one
// computed from it. Its kind is known.
inline bool isUnbound(ValueKind kind)
{
    return kind == ValueKind::eARG;
}

// What passes through a return: being unbound; any other kind is none.
inline ValueKind unboundOrNone(ValueKind kind)
{
    return isUnbound(kind) ? kind : ValueKind::eNONE;
}

// "bool", "arg", "vect"; anything else reads "none".
std::string valueKindName(ValueKind kind);

// The kind of the result of a binary operation: a missing kind takes the
// other, an argument wins over a bool, and anything else is none.
ValueKind mergeValueKinds(ValueKind first, ValueKind second);

}  // namespace velora
