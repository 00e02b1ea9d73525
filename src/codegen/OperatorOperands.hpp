#pragma once

// How the operator generators read their operands. An operand's class is the
// VarType of its single value: compile-time (const, cvar), run-time (var,
// a register), string or wave.

#include "asm/EvalResults.hpp"

#include <cstdint>
#include <memory>

namespace velora {

class Compiler;

namespace operands {

inline bool isCompileTime(const EvalResults& operand)
{
    return operand.isVarTypeOneOf(VarType::eCONST, VarType::eCVAR);
}

inline bool isVar(const EvalResults& operand)
{
    return operand.isVarType(VarType::eVAR);
}

inline bool isWave(const EvalResults& operand)
{
    return operand.isVarType(VarType::eWAVE);
}

// The single value is a 0/1 truth already.
inline bool isTruth(const EvalResults& operand)
{
    return operand.valueCount() == 1 && operand.values.front().valueKind == ValueKind::eBOOL;
}

// A value unbound until a call binds the parameters it depends on.
inline bool isArgument(const EvalResults& operand)
{
    return operand.valueCount() == 1 && isUnbound(operand.values.front().valueKind);
}

// The register of the last value; R0 when there is none.
inline AsmRegister registerOf(const EvalResults& operand)
{
    return operand.values.empty() ? kR0 : operand.values.back().reg;
}

// Compile-time equality: numbers compare by value whatever their tags (a
// folded integer equals the number literal of the same value; doubles within
// the double epsilon), anything else as Value equality does.
bool numbersEqual(const Value& left, const Value& right);

// A fresh result that starts with the code of both operands, left first.
// Every operator keeps its operands' records, also where it folds or does
// not need an operand's value: a compile-time operand can come from a call
// whose effects must still happen.
EvalResultsHandle withCode(const EvalResults& left, const EvalResults& right);

// The folded result of two compile-time operands: both operands' code, then
// one value of the combined type and kind, without register.
EvalResultsHandle folded(const EvalResults& left, const EvalResults& right, const Value& value);

// A wave made from an unbound operand: both operands' code, then a wave
// that only the call of the function can make.
EvalResultsHandle unboundWave(const EvalResults& left, const EvalResults& right);

// What an immediate beyond 32 bits does to the instruction that uses it.
enum class Overflow {
    // Registers compute modulo 2^32, so the wrapped immediate still gives
    // the exact result (a difference, a test for zero): a warning.
    Wraps,
    // The result depends on the sign of a difference that no 32-bit
    // immediate gives right (an ordering comparison): an error.
    Fails,
};

// The immediate offset - c of a register instruction, computed in 64 bits;
// one beyond 32 bits is reported with msg::kValueOutOfRange and wraps.
int32_t offsetImmediate(Compiler& compiler, int64_t offset, int32_t c, Overflow overflow);

}  // namespace operands
}  // namespace velora
