#pragma once

#include "frontend/Resources.hpp"
#include "support/Reporter.hpp"

#include <string>

namespace velora {

// The scope of the predefined constants. It sits outside the tree and is
// consulted at the end of every lookup that reaches the root.
class StaticResources : public Resources {
public:
    explicit StaticResources(Reporter warningCallback);

    // Notes reads of DEVICE_SAMPLE_RATE and warns on deprecated names. An empty
    // warning callback makes reading a deprecated name throw
    // std::bad_function_call.
    Variable* getVariable(const std::string& name) override;

    // A lookup asked for DEVICE_SAMPLE_RATE, defined or not.
    bool deviceSampleRateUsed = false;
    Reporter warning;
};

}  // namespace velora
