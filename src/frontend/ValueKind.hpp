#pragma once

#include <cstdint>
#include <string>

namespace velora {

// The second field of a result value and of a scope variable.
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
