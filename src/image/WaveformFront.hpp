#pragma once

#include "frontend/EffectJournal.hpp"
#include "frontend/Value.hpp"
#include "image/Waveform.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velora {

// A wave as the front table holds it while the program is evaluated.
class WaveformFront : public Waveform {
public:
    WaveformFront(std::string name, Type type, const DeviceConstants& constants);
    // A copy under another name: a fresh use count and not blocked for reuse.
    WaveformFront(const std::shared_ptr<WaveformFront>& other, std::string newName);

    int32_t useCount = 1;        // identities that still share the wave
    // Each generator call that gave this wave is one identity, numbered in
    // order (0 the call that made it); the names tied to a call's value hold
    // its number.
    uint32_t identities = 1;
    // Per identity, the name of the copy that a store set it apart into
    // from the others sharing the wave, which it holds from then on; empty
    // for an identity still sharing it (a copy renamed later is lost to its
    // identity, as a renamed wave is to its names). Indexed by identity, as
    // every read of a wave name asks it.
    std::vector<std::string> setApart;
    // A copy that setting an identity apart made, while it and the wave it
    // was copied from still hold the samples they held then and it keeps
    // its name: the generator's calls that name it are keyed by that wave
    // (WavetableFront::keyArguments), as the unshared program's would be.
    std::weak_ptr<WaveformFront> copiedFrom;
    // Where the front table (WavetableFront) keeps the uses of this wave
    // made through its identities (the nodes that name it) while the program
    // is evaluated; -1 while there are none.
    int32_t identityUses = -1;
    bool reuseBlocked = false;   // a statement changed it, so it no longer equals its generator call
    bool duplicateName = false;  // its name was found in more than one wave file
    std::vector<Value> argumentValues;  // of the generating call, compared for reuse
    // Its samples were let go because nothing read them any more; the wave
    // table makes them again from the generating call before handing the
    // wave out. Channels, marker bits and length stay.
    bool samplesReleased = false;
    // The passes whose effects must not be kept that last kept this wave's
    // fields and its samples for their undo (WavetableFront), so that each
    // pass keeps them once.
    effectJournal::Stamp fieldsKeptFor;
    effectJournal::Stamp samplesKeptFor;
};

}  // namespace velora
