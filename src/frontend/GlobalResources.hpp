#pragma once

#include "frontend/Resources.hpp"

#include <memory>

namespace velora {

class StaticResources;

// The root of the scope tree. Building it starts a compile's numbering afresh:
// registers from 1, labels from 0, and the random engine from seed 5489.
class GlobalResources : public Resources {
public:
    explicit GlobalResources(std::shared_ptr<StaticResources> staticResources);
};

}  // namespace velora
