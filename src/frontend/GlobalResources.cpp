/*
 * Builds the root scope, named "global" with an empty second argument, keeps the static resources
 * it is given and resets the thread's state.
 */
#include "frontend/GlobalResources.hpp"

#include "frontend/StaticResources.hpp"

#include <utility>

namespace velora {

GlobalResources::GlobalResources(std::shared_ptr<StaticResources> staticResources)
    : Resources("global", {})
{
    staticScope = std::move(staticResources);
    resetThreadState();
}

}  // namespace velora
