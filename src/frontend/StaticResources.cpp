#include "frontend/StaticResources.hpp"

#include "frontend/PredefinedConstants.hpp"
#include "support/ErrorMessages.hpp"

#include <utility>

namespace velora {

StaticResources::StaticResources(Reporter warningCallback)
    : Resources("static", {}), warning(std::move(warningCallback))
{
    plainLookup = false;
}

Resources::Variable* StaticResources::getVariable(const std::string& name)
{
    return findPredefined(*this, NameKey(name));
}

Resources::Variable* Resources::findPredefined(StaticResources& scope, const NameKey& key)
{
    if (key.name == kDeviceSampleRate) {
        scope.deviceSampleRateUsed = true;
    }
    Variable* found = scope.findVariable(key);
    if (found != nullptr) {
        if (const std::string* replacement = deprecatedConstantReplacement(key.name)) {
            scope.warning(ErrorMessages::format(msg::kConstantDeprecated, key.name, *replacement));
        }
    }
    return found;
}

}  // namespace velora
