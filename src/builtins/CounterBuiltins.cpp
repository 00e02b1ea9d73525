// getCnt: the value of one of the sequencer's pulse counters.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "builtins/BuiltinArguments.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

EvalResultsHandle CustomFunctions::getCnt(const std::vector<EvalResultValue>& arguments,
                                          std::shared_ptr<Resources> /*scope*/)
{
    auto result = makeEvalResults();
    const EvalResultValue& counter = arguments[0];
    const auto outOfRange = [] { return ErrorMessages::text(msg::kGetCntCounterOutOfRange); };
    // Both sides are closed, so a counter beyond 32 bits gets the same message as one past the
    // count.
    const std::int32_t n = builtins::rangedInt(counter, 0, outOfRange);
    // The sign is checked before the unsigned cast. With a counterCount of 4, indices 0 to 3 pass
    // and -1 or 4 are refused.
    if (n < 0 || static_cast<std::uint32_t>(n) >= deviceConstants_->counterCount) {
        throw CustomFunctionsValueException(outOfRange(), 0);
    }
    // LCNT loads the counter into a new register, which becomes the call's var result.
    const AsmRegister r1 = builtins::freshRegister();
    result->addAsm(asmCommands_->LCNT(r1, static_cast<std::uint32_t>(n)));
    result->setRegister(VarType::eVAR, r1);
    return result;
}

}  // namespace velora
