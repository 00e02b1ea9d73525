// The search that decides whether a play must set its own play word: it
// compares the play's configuration with the one in force where control
// reaches the play from (the node before it, the loop around it, the node
// in front of the branch it starts).

#include "wavetable/PrefetchPlanner.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "wavetable/PlayConfigPropagation.hpp"

#include <algorithm>

namespace velora {

bool PrefetchPlanner::needsCwvf(const NodePtr& play) const
{
    if (isBaseRateHoldPlay(*play, *deviceConstants)) {
        return false;
    }
    const auto differs = [&play](const Node& other) {
        return playConfigDiffers(other.currentCwvf, play->currentCwvf);
    };

    // A loop between the play and the play before it may leave another
    // configuration behind, from its last pass or, when the body may not
    // run at all, from before the loop.
    NodePtr child = play;
    NodePtr above = play->parent.lock();
    bool pending = false;
    while (above && above->type != ePLAY) {
        if (above->type == eLOOP) {
            if (differs(*above)) {
                return true;
            }
            if (child != above->loop) {
                if (above->loopBodyRunsAtLeastOnce) {
                    break;
                }
                pending = true;
            }
        }
        child = above;
        above = above->parent.lock();
    }
    if (pending && above && differs(*above)) {
        return true;
    }

    const NodePtr parent = play->parent.lock();
    if (!parent) {
        return true;
    }
    if (parent->next == play) {
        return differs(*parent);
    }
    if (parent->loop == play) {
        if (differs(*parent)) {
            return true;
        }
        const NodePtr grandparent = parent->parent.lock();
        if (grandparent && grandparent->next == parent) {
            return differs(*grandparent);
        }
        return needsCwvf(parent);
    }
    return branchEntryNeedsCwvf(play, parent);
}

bool PrefetchPlanner::branchEntryNeedsCwvf(const NodePtr& play, const NodePtr& parent) const
{
    const auto differs = [&play](const Node& other) {
        return playConfigDiffers(other.currentCwvf, play->currentCwvf);
    };
    if (std::find(parent->branches.begin(), parent->branches.end(), play) == parent->branches.end()) {
        return true;
    }
    // The configuration in force in front of the outermost branch that the
    // play starts.
    NodePtr x = parent;
    while (true) {
        const NodePtr above = x->parent.lock();
        if (!above) {
            return true;
        }
        if (above->next == x) {
            return differs(*above);
        }
        if (above->loop == x) {
            if (differs(*above)) {
                return true;
            }
            const NodePtr outer = above->parent.lock();
            return !outer || differs(*outer);
        }
        x = above;
    }
}

}  // namespace velora
