#include "builtins/BuiltinArguments.hpp"

#include "builtins/CustomFunctionsException.hpp"
#include "frontend/Resources.hpp"
#include "support/ErrorMessages.hpp"

namespace velora::builtins {

void refuseArguments(const std::vector<EvalResultValue>& arguments, const char* name)
{
    if (!arguments.empty()) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsNoArguments, name));
    }
}

void requireOneConstant(const std::vector<EvalResultValue>& arguments, const char* name)
{
    if (arguments.size() != 1 || !isConstant(arguments.front())) {
        throw CustomFunctionsException(ErrorMessages::format(msg::kFunctionExpectsConst, name));
    }
}

AsmRegister freshRegister()
{
    return AsmRegister(Resources::newRegister());
}

int32_t predefinedInt(Resources& scope, const std::string& name)
{
    return scope.getConst(name).value.toInt();
}

}  // namespace velora::builtins
