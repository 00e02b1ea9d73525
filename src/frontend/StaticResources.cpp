/*
 * Fills the scope of predefined constants for one compile and answers lookups in it.
 * usePredefinedConstants declares the constants that depend on the compile as variables of the
 * scope and points at a shared table for the rest. findPredefined looks in the scope's variables
 * first and only then adopts the name from the shared table. It also notes the first read of the
 * device sample rate, in a way the effect journal can undo, and warns on each found deprecated
 * name.
 */
#include "frontend/StaticResources.hpp"

#include "frontend/EffectJournal.hpp"
#include "frontend/PredefinedConstants.hpp"
#include "support/AWGCompilerConfig.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"

#include <utility>

namespace velora {

StaticResources::StaticResources(Reporter warningCallback)
    : Resources("static", {}), warning(std::move(warningCallback))
{
    plainLookup = false;
}

void StaticResources::usePredefinedConstants(const AWGCompilerConfig& config, const DeviceConstants& constants)
{
    const std::vector<ResolvedConstant> dependent = resolveCompileDependentConstants(
        config.deviceType, config.sampleRate, constants.sampleRate, constants.tandemDataShift);
    shared_ = &fixedPredefinedConstants(config.deviceType);
    // Room for every shared name as well, so that adoptShared's push_back never reallocates and
    // pointers returned earlier stay valid.
    variables.reserve(variables.size() + dependent.size() + shared_->size());
    for (const ResolvedConstant& constant : dependent) {
        addConstValue(constant.entry->name, constant.value,
                      constant.entry->isBool ? ValueKind::eBOOL : ValueKind::eNONE);
    }
}

bool StaticResources::hasPredefined(const NameKey& key) const
{
    // A shared name counts even before any lookup has adopted it.
    return findHere(key) != nullptr || (shared_ != nullptr && shared_->find(key.name) != nullptr);
}

Resources::Variable* StaticResources::adoptShared(const NameKey& key)
{
    const ResolvedConstant* constant = shared_ != nullptr ? shared_->find(key.name) : nullptr;
    if (constant == nullptr) {
        return nullptr;
    }
    variables.push_back({VarType::eCONST, constant->entry->isBool ? ValueKind::eBOOL : ValueKind::eNONE,
                         Value(constant->value), AsmRegister(-1), constant->entry->name, true});
    return &variables.back();
}

Resources::Variable* StaticResources::getVariable(const std::string& name)
{
    return findPredefined(*this, NameKey(name));
}

Resources::Variable* Resources::findPredefined(StaticResources& scope, const NameKey& key)
{
    // Set on the first read only; while recording, the journal keeps an action that clears the
    // flag again.
    if (key.name == kDeviceSampleRate && !scope.deviceSampleRateUsed) {
        scope.deviceSampleRateUsed = true;
        if (effectJournal::recording()) {
            effectJournal::record([&scope]() noexcept { scope.deviceSampleRateUsed = false; });
        }
    }
    // An adopted shared name is a variable of the scope from then on, so it is adopted once.
    Variable* found = scope.findVariable(key);
    if (found == nullptr) {
        found = scope.adoptShared(key);
    }
    if (found != nullptr) {
        if (const std::string* replacement = deprecatedConstantReplacement(key.name)) {
            scope.warning(ErrorMessages::format(msg::kConstantDeprecated, key.name, *replacement));
        }
    }
    return found;
}

}  // namespace velora
