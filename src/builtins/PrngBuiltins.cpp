#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "asm/SequencerAddresses.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "support/ErrorMessages.hpp"

#include <cmath>

namespace velora {

using builtins::freshRegister;

namespace {

constexpr double kLargestSeed = 65535;
constexpr int32_t kLargestRangeBound = 65534;

// The seed as the generator will get it, refused where the generator would
// stall (0) or could not hold it.
int32_t checkedSeed(const Value& value)
{
    const double seed = value.toDouble();
    // NaN is no seed either; it would otherwise pass every comparison.
    if (std::isnan(seed) || seed < 0) {
        throw CustomFunctionsValueException(ErrorMessages::text(msg::kPrngSeedNotPositive), 0);
    }
    // Checked after truncation: 0.5 reaches the generator as 0.
    if (std::trunc(seed) == 0) {
        throw CustomFunctionsValueException(ErrorMessages::text(msg::kPrngSeedZero), 0);
    }
    if (seed > kLargestSeed) {
        throw CustomFunctionsValueException(ErrorMessages::text(msg::kPrngSeedTooLarge), 0);
    }
    return value.toInt();
}

// Names the bound at fault by its place in the call: 0 lower, 1 upper.
void checkRangeBounds(int32_t lower, int32_t upper)
{
    const int64_t outside = lower < 0                    ? 0
                            : upper < 0                  ? 1
                            : lower > kLargestRangeBound ? 0
                            : upper > kLargestRangeBound ? 1
                                                         : CustomFunctionsValueException::kNoArgument;
    if (outside != CustomFunctionsValueException::kNoArgument) {
        throw CustomFunctionsValueException(ErrorMessages::text(msg::kSetPrngRangeArguments), outside);
    }
}

// A bound as an integer: a number, or a string or wave name that reads as
// one ("5" is 5). One that does not convert, or lies beyond 32 bits, is
// outside the range as well.
int32_t rangeBound(const EvalResultValue& bound, int64_t position)
{
    if (const auto value = convertedInt(bound.value)) {
        return *value;
    }
    throw CustomFunctionsValueException(ErrorMessages::text(msg::kSetPrngRangeArguments), position);
}

}  // namespace

EvalResultsHandle CustomFunctions::setPRNGSeed(const std::vector<EvalResultValue>& arguments,
                                               std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    const EvalResultValue& seed = arguments.front();
    if (seed.varType == VarType::eVAR) {
        // A seed known only at run time is the program's own responsibility.
        result->addAsm(asmCommands_->SUSER(seed.reg, seqaddr::kPrngSeed));
        return result;
    }
    const int32_t checked = checkedSeed(seed.value);
    const AsmRegister r = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r, kR0, checked));
    result->addAsm(asmCommands_->SUSER(r, seqaddr::kPrngSeed));
    return result;
}

EvalResultsHandle CustomFunctions::setPRNGRange(const std::vector<EvalResultValue>& arguments,
                                                std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults(VarType::eVOID);
    const int32_t lower = rangeBound(arguments[0], 0);
    const int32_t upper = rangeBound(arguments[1], 1);
    checkRangeBounds(lower, upper);
    if (lower > upper) {
        throw CustomFunctionsException(ErrorMessages::text(msg::kSetPrngRangeArguments), ArgumentSet::range(0, 2));
    }
    // The generator takes the lower bound and the number of values.
    const AsmRegister r = freshRegister();
    result->addAsmList(asmCommands_->ADDI(r, kR0, lower));
    result->addAsm(asmCommands_->SUSER(r, seqaddr::kPrngRangeLower));
    result->addAsmList(asmCommands_->ADDI(r, kR0, upper - lower + 1));
    result->addAsm(asmCommands_->SUSER(r, seqaddr::kPrngRangeCount));
    return result;
}

EvalResultsHandle CustomFunctions::getPRNGValue(const std::vector<EvalResultValue>& /*arguments*/,
                                                std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults();
    const AsmRegister r = freshRegister();
    result->addAsm(asmCommands_->LUSER(r, seqaddr::kPrngNextValue));
    result->setRegister(VarType::eVAR, r);
    return result;
}

}  // namespace velora
