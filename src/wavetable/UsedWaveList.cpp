/*
 * Records each wave name once, keeping first-use order beside the lookup set.
 */
#include "wavetable/UsedWaveList.hpp"

namespace velora {

bool UsedWaveList::add(const std::string& name)
{
    if (!listed.insert(name).second) {
        return false;
    }
    inOrder.push_back(name);
    return true;
}

}  // namespace velora
