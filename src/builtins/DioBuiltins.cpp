// The digital I/O built-ins: setDIO, getDIO and getDIOTriggered. Each one
// makes the program a user of DIO triggering, which excludes Tandem
// triggering for the rest of the compile.

#include "builtins/CustomFunctions.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/EvalResults.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"

namespace velora {

std::shared_ptr<EvalResults> CustomFunctions::setDIO(const std::vector<EvalResultValue>& arguments,
                                                     std::shared_ptr<Resources> /*scope*/)
{
    claimExternalTriggering(kDioTriggering);
    if (arguments.size() != 1) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsOneConstCvarOrVar, "setDIO"));
    }
    auto result = std::make_shared<EvalResults>(VarType::eVOID);
    const EvalResultValue& value = arguments[0];
    if (value.varType == VarType::eVAR) {
        result->addAsm(asmCommands_->SDIO(value.reg));
    } else if (value.varType == VarType::eCONST || value.varType == VarType::eCVAR) {
        const AsmRegister r1(Resources::newRegister());
        result->addAsmList(asmCommands_->addi32(r1, kR0, value.value.toInt()));
        result->addAsm(asmCommands_->SDIO(r1));
    } else {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsOneConstCvarOrVar, "setDIO"));
    }
    recordCustomNode("_/dios/0/output");
    return result;
}

std::shared_ptr<EvalResults> CustomFunctions::getDIO(const std::vector<EvalResultValue>& arguments,
                                                     std::shared_ptr<Resources> /*scope*/)
{
    return readDioWord(arguments, "getDIO", false);
}

std::shared_ptr<EvalResults> CustomFunctions::getDIOTriggered(const std::vector<EvalResultValue>& arguments,
                                                              std::shared_ptr<Resources> /*scope*/)
{
    return readDioWord(arguments, "getDIOTriggered", true);
}

std::shared_ptr<EvalResults> CustomFunctions::readDioWord(const std::vector<EvalResultValue>& arguments,
                                                          const char* name, bool triggered)
{
    claimExternalTriggering(kDioTriggering);
    if (!arguments.empty()) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsNoArguments, name));
    }
    auto result = std::make_shared<EvalResults>();
    const AsmRegister r1(Resources::newRegister());
    result->addAsm(triggered ? asmCommands_->LDIOTRIG(r1) : asmCommands_->LDIO(r1));
    result->setRegister(VarType::eVAR, r1);
    return result;
}

}  // namespace velora
