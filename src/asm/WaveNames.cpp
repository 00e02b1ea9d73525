/*
 * Maps each device's wave to its name in the same order, with std::nullopt where that device's
 * pointer is null.
 */
#include "asm/WaveNames.hpp"

#include "image/WaveformFront.hpp"

namespace velora {

Node::Waves waveNamesOf(const std::vector<std::shared_ptr<WaveformFront>>& waves)
{
    Node::Waves names;
    names.reserve(waves.size());
    for (const std::shared_ptr<WaveformFront>& wave : waves) {
        names.push_back(wave ? std::optional<std::string>(wave->name) : std::nullopt);
    }
    return names;
}

}  // namespace velora
