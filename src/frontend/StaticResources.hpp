#pragma once

#include "frontend/PredefinedConstants.hpp"
#include "frontend/Resources.hpp"
#include "support/Reporter.hpp"

#include <string>

namespace velora {

// The scope of the predefined constants. It sits outside the tree and is
// consulted at the end of every lookup that reaches the root.
class StaticResources : public Resources {
public:
    explicit StaticResources(Reporter warningCallback);

    // What a compile declares instead of addPredefinedConstants: the names
    // whose values depend on the compile are declared here; the others are
    // shared by every compile of the kind and become variables of this scope
    // only when a look-up first finds them.
    void usePredefinedConstants(const AWGCompilerConfig& config, const DeviceConstants& constants);

    // Whether the name is predefined, declared or shared.
    bool hasPredefined(const NameKey& key) const;

    // Notes reads of DEVICE_SAMPLE_RATE and warns on deprecated names. An empty
    // warning callback makes reading a deprecated name throw
    // std::bad_function_call.
    Variable* getVariable(const std::string& name) override;

    // A lookup asked for DEVICE_SAMPLE_RATE, defined or not.
    bool deviceSampleRateUsed = false;
    Reporter warning;

private:
    friend class Resources;
    // The shared name as a variable of this scope, or null when there is
    // none. Room for every shared name is reserved beforehand, so that adding
    // one moves no variable found before.
    Variable* adoptShared(const NameKey& key);

    const FixedPredefinedConstants* shared_ = nullptr;
};

}  // namespace velora
