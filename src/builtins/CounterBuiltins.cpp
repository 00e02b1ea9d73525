// getCnt: the value of one of the sequencer's pulse counters.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "frontend/Resources.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

std::shared_ptr<EvalResults> CustomFunctions::getCnt(const std::vector<EvalResultValue>& arguments,
                                                     std::shared_ptr<Resources> /*scope*/)
{
    if (arguments.size() != 1) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsOneConstCvarOrVar, "getCnt"));
    }
    auto result = std::make_shared<EvalResults>();
    const EvalResultValue& counter = arguments[0];
    if (counter.varType != VarType::eCONST && counter.varType != VarType::eCVAR) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsConst, "getCnt"));
    }
    // A parameter without value yet reads counter 0.
    const std::int32_t n = counter.value.toInt();
    if (counter.valueKind != ValueKind::eARG &&
        (n < 0 || static_cast<std::uint32_t>(n) >= deviceConstants_->counterCount)) {
        throw CustomFunctionsValueException(ErrorMessages::text(msg::kGetCntCounterOutOfRange), 0);
    }
    const AsmRegister r1(Resources::newRegister());
    result->addAsm(asmCommands_->LCNT(r1, static_cast<std::uint32_t>(n)));
    result->setRegister(VarType::eVAR, r1);
    return result;
}

}  // namespace velora
