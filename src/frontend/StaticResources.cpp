#include "frontend/StaticResources.hpp"

#include "frontend/PredefinedConstants.hpp"
#include "support/ErrorMessages.hpp"

#include <utility>

namespace velora {

StaticResources::StaticResources(WarningCallback warningCallback)
    : Resources("static", {}), warning(std::move(warningCallback))
{
}

Resources::Variable* StaticResources::getVariable(const std::string& name)
{
    if (name == kDeviceSampleRate) {
        deviceSampleRateUsed = true;
    }
    Variable* found = Resources::getVariable(name);
    if (found != nullptr) {
        if (const std::string* replacement = deprecatedConstantReplacement(name)) {
            warning(ErrorMessages::format(msg::kConstantDeprecated, name, *replacement));
        }
    }
    return found;
}

}  // namespace velora
