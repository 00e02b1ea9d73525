/*
 * Implements the operand helpers that the operator generators share: comparing compile-time
 * numbers across integer and double tags, building fresh results that carry both operands' code,
 * and checking register immediates. folded and unboundWave both start from withCode, so in either
 * result the left operand's code always comes before the right operand's, followed by the single
 * new value. offsetImmediate works in 64 bits, reports an out-of-range immediate and still returns
 * its low 32 bits.
 */
#include "codegen/OperatorOperands.hpp"

#include "codegen/Compiler.hpp"
#include "support/ErrorMessages.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

namespace velora::operands {

bool numbersEqual(const Value& left, const Value& right)
{
    const auto isNumber = [](const Value& value) {
        return value.type() == ValueType::eINT || value.type() == ValueType::eDOUBLE;
    };
    // Only a mixed int/double pair goes through doubles: int 3 against double 3.0 differs by 0 <
    // DBL_EPSILON and so is equal. Two ints, two doubles or any non-number fall through to Value
    // equality, with no tolerance.
    if (isNumber(left) && isNumber(right) && left.type() != right.type()) {
        return std::fabs(left.toDouble() - right.toDouble()) < DBL_EPSILON;
    }
    return left == right;
}

EvalResultsHandle withCode(const EvalResults& left, const EvalResults& right)
{
    auto result = makeEvalResults();
    // Most operands are names and numbers without code: they are not asked
    // who holds them.
    if (!left.code.empty()) {
        result->takeAsmList(left);
    }
    if (!right.code.empty()) {
        result->takeAsmList(right);
    }
    return result;
}

EvalResultsHandle folded(const EvalResults& left, const EvalResults& right, const Value& value)
{
    auto result = withCode(left, right);
    result->setKindValue(combineVarTypes(left.getVarType(), right.getVarType()),
                         mergeValueKinds(left.getValueKind(), right.getValueKind()), value);
    return result;
}

EvalResultsHandle unboundWave(const EvalResults& left, const EvalResults& right)
{
    auto result = withCode(left, right);
    result->setKindValue(VarType::eWAVE, mergeValueKinds(left.getValueKind(), right.getValueKind()),
                         Value(std::string()));
    return result;
}

int32_t offsetImmediate(Compiler& compiler, int64_t offset, int32_t c, Overflow overflow)
{
    // The subtraction is done in 64 bits so that it cannot overflow: with offset 2^31 and c = -1,
    // the immediate is 2^31 + 1, beyond INT32_MAX, and is reported.
    const int64_t immediate = offset - static_cast<int64_t>(c);
    if (immediate < std::numeric_limits<int32_t>::min() || immediate > std::numeric_limits<int32_t>::max()) {
        const std::string text = ErrorMessages::format(msg::kValueOutOfRange, immediate, 32);
        // Overflow decides only how serious the report is; the value returned below is the same
        // either way.
        if (overflow == Overflow::Wraps) {
            compiler.warning(text, -1);
        } else {
            compiler.error(text, -1);
        }
    }
    // Going through uint32_t keeps the low 32 bits: 2^32 + 5 gives 5 and -1 stays -1.
    return static_cast<int32_t>(static_cast<uint32_t>(immediate));
}

}  // namespace velora::operands
