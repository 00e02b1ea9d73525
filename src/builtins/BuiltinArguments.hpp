#pragma once

#include "builtins/CustomFunctionsException.hpp"
#include "frontend/AsmRegister.hpp"
#include "frontend/EvalResultValue.hpp"
#include "frontend/ValueConversions.hpp"
#include "support/AwgDeviceMasks.hpp"
#include "support/AwgDeviceType.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace velora {

class Resources;

// What the built-in bodies ask of their arguments and of the predefined
// constants, in one place so that every built-in reads them alike.
namespace builtins {

// A const or cvar: its Value is known while compiling.
inline bool isConstant(const EvalResultValue& argument)
{
    return argument.varType == VarType::eCONST || argument.varType == VarType::eCVAR;
}

// A var, const or cvar: a number, at run time or while compiling.
inline bool isNumber(const EvalResultValue& argument)
{
    return argument.varType == VarType::eVAR || isConstant(argument);
}

// A string or a wave: what names a wave.
inline bool namesWave(const EvalResultValue& argument)
{
    return argument.varType == VarType::eSTRING || argument.varType == VarType::eWAVE;
}

// How Value::toInt or Value::toDouble of a value fails: beyond the range of
// the target, or no number at all (a text that does not read as one).
enum class Unconverted { None, OutOfRange, NotANumber };
Unconverted conversionFailure(const Value& value);

// Value::toInt of argument `position` (0-based) of built-in `name`, its
// conversion failures turned into value errors at that argument: message 5
// for a value beyond 32 bits, message 110 for anything that is no number.
int32_t intArgument(const EvalResultValue& argument, int64_t position, const std::string& name);

// The sides on which the range of an argument is closed: most ranges are
// closed on both, a few have only a largest or only a smallest value.
enum class RangeSides { Both, AboveOnly, BelowOnly };

// Whether a value that Value::toInt cannot convert lies beyond 32 bits on a
// closed side of a range; false for a text that is no number.
bool beyondRange(const Value& value, RangeSides sides);

// Value::toInt of argument `position` (0-based) whose built-in names the range
// it must lie in. A value beyond 32 bits on a closed side lies outside that
// range as well, so it is refused with the range's own message,
// `rangeMessage()`, as a value error at the argument, not with message 5;
// anything else that does not convert fails as the conversion does. The
// caller checks the range itself and may throw the same message there.
template <typename RangeMessage>
int32_t rangedInt(const EvalResultValue& argument, int64_t position, const RangeMessage& rangeMessage,
                  RangeSides sides = RangeSides::Both)
{
    if (const auto value = convertedInt(argument.value)) {
        return *value;
    }
    if (beyondRange(argument.value, sides)) {
        throw CustomFunctionsValueException(rangeMessage(), position);
    }
    return argument.value.toInt();
}

// For a built-in whose own conversion of an argument failed as `failure`
// while it names no message of its own for that: the value error at the
// first argument that fails so, as intArgument gives it. Rethrows the
// exception being handled when no argument does; call it only from a
// handler.
[[noreturn]] void rethrowAtUnconvertedArgument(const std::vector<EvalResultValue>& arguments,
                                               const std::string& name, Unconverted failure);

// The next register of the compile; never given back.
AsmRegister freshRegister();

// The integer of a predefined constant, looked up through the call's scope so
// that the compile's AWG kind decides its value.
int32_t predefinedInt(Resources& scope, const std::string& name);

// MELKA and MELKD wait on a trigger by loading its bit mask and a wtrig; the
// other kinds wait with a store to the trigger input's own address.
inline bool waitsOnTriggerMasks(AwgDeviceType kind)
{
    return isKindInMask(kind, awgmask::kMelk);
}

}  // namespace builtins
}  // namespace velora
