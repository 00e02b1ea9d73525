// Propagation of the play configuration, the global rate and the
// precompensation flags in force at each node, in program order.

#include "wavetable/PlayConfigPropagation.hpp"
#include "support/CancelScope.hpp"
#include "wavetable/PrefetchPlanner.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

namespace velora {

namespace {
// The default-constructed configuration stands for a state that is not known, such as the state
// after branch entries that end differently.
const PlayConfig kUnsetConfig{};

bool isUnset(const PlayConfig& config)
{
    // Only the channel mask is compared, so a config whose mask matches the default one counts as
    // unset whatever its other fields hold.
    return config.channelMask == kUnsetConfig.channelMask;
}
}  // namespace

bool playConfigEquals(const PlayConfig& a, const PlayConfig& b)
{
    const bool same = a.channelMask == b.channelMask && a.rate == b.rate && a.suppress == b.suppress &&
                      a.is4Channel == b.is4Channel && a.markerBits == b.markerBits && a.trigger == b.trigger &&
                      a.precompFlags == b.precompFlags && a.dummy == b.dummy;
    // Hold is compared only when b has a positive rate; when b's rate is 0 or below, two configs
    // that differ only in hold are equal.
    return same && (b.rate <= 0 || a.hold == b.hold);
}

// True when the flags in force at the chain's head cannot reach a play, branch or loop: either a
// setprecomp comes first or none of these nodes follows. An empty chain gives true.
bool chainIgnoresPrecompFlags(const std::shared_ptr<Node>& start)
{
    bool passedSetPrecomp = false;
    for (const Node* node = start.get(); node; node = node->next.get()) {
        if (node->type == ePLAY || node->type == eBRANCH || node->type == eLOOP) {
            return passedSetPrecomp;
        }
        passedSetPrecomp = passedSetPrecomp || node->type == eSETPRECOMP;
    }
    return true;
}

// A hold or dummy play at base rate (rate 0, or rate -1 while the global rate is 0 or below)
// counts only when the device's prefetch play flag is set.
bool isBaseRateHoldPlay(const Node& node, const DeviceConstants& constants)
{
    const PlayConfig& config = node.config;
    return node.type == ePLAY && (config.dummy || config.hold) &&
           (config.rate == 0 || (config.rate == -1 && node.globalRate <= 0)) && constants.prefetchPlayFlag;
}

namespace {

// What a branch entry or loop body starts with: the state in front of it,
// unless the node itself sets that part.
void prepareBody(Node& body, const PlayConfig& current, int32_t rate, uint32_t precomp,
                 const DeviceConstants& constants)
{
    if (body.type != ePLAY) {
        body.config = current;
    }
    if (body.type != eRATE) {
        body.globalRate = rate;
    }
    if (body.type != eSETPRECOMP) {
        body.defaultPrecompFlags = precomp;
    }
    // A base-rate hold play at the body's head keeps the outer state as its current one; any other
    // head carries its own config onward.
    body.currentCwvf = isBaseRateHoldPlay(body, constants) ? current : body.config;
}

const Node& lastOfChain(const Node& first)
{
    const Node* node = &first;
    while (node->next) {
        node = node->next.get();
    }
    return *node;
}
}  // namespace

void PrefetchPlanner::propagateAtPlay(Node& play, PlayConfig& current, int32_t rate, uint32_t precomp)
{
    play.globalRate = rate;
    // A rate of -1 takes the global rate in force at this play.
    if (play.config.rate == -1) {
        play.config.rate = rate;
    }
    play.defaultPrecompFlags = precomp;
    play.config.precompFlags = precomp;
    // Such a play keeps its resolved rate and flags but does not become the current configuration.
    if (isBaseRateHoldPlay(play, *deviceConstants)) {
        return;
    }
    current = play.config;
    // A table node passes its config on but takes no part in the common configuration.
    if (play.type != ePLAY) {
        return;
    }
    // The first play whose config is set becomes the common configuration; a later play that
    // differs from it clears the valid flag.
    if (isUnset(commonConfig)) {
        commonConfig = play.config;
        commonConfigNode = play.shared_from_this();
        commonConfigValid = true;
    } else if (!playConfigEquals(commonConfig, play.config)) {
        commonConfigValid = false;
    }
}

void PrefetchPlanner::propagateAtBranch(Node& branch, PlayConfig& current, int32_t rate, uint32_t& precomp)
{
    branch.globalRate = rate;
    PlayConfig candidate = current;
    bool allEqual = true;
    bool consistent = true;
    uint32_t endPrecomp = precomp;
    bool first = true;
    for (const auto& entry : branch.branches) {
        if (!entry) {
            continue;
        }
        prepareBody(*entry, current, rate, precomp, *deviceConstants);
        propagatePlayConfig(entry);
        const Node& end = lastOfChain(*entry);
        // When the branch may skip every body, the state in front of it stays the candidate, so
        // every entry must end in that state. Otherwise the first entry's end sets the candidate.
        // Example: entries ending in A and A give A, while A and B, or an unset end, give the
        // unset config.
        if (first && !branch.branchMaySkipAllBodies) {
            candidate = end.currentCwvf;
            endPrecomp = end.defaultPrecompFlags;
        }
        first = false;
        if (!playConfigEquals(end.currentCwvf, candidate) || playConfigEquals(end.currentCwvf, kUnsetConfig)) {
            allEqual = false;
        }
        if (end.defaultPrecompFlags != endPrecomp) {
            consistent = false;
        }
    }
    current = allEqual ? candidate : kUnsetConfig;
    branch.config = current;
    // Differing end flags are an error only if they can reach a later play, branch or loop before
    // a setprecomp resets them.
    if (!consistent && !chainIgnoresPrecompFlags(branch.next)) {
        throw VLAWGCompilerException(ErrorMessages::format(msg::kPrecompFlagsDifferInBranches));
    }
    precomp = endPrecomp;
    branch.defaultPrecompFlags = endPrecomp;
}

// The loop node first records the state in front of its body; below, its config is replaced by the
// state after the body.
void PrefetchPlanner::propagateAtLoop(Node& loop, PlayConfig& current, int32_t& rate, uint32_t& precomp)
{
    loop.config = current;
    loop.currentCwvf = current;
    loop.globalRate = rate;
    loop.defaultPrecompFlags = precomp;
    if (!loop.loop) {
        return;
    }
    prepareBody(*loop.loop, current, rate, precomp, *deviceConstants);
    propagatePlayConfig(loop.loop);
    const Node& end = lastOfChain(*loop.loop);
    // The state after the loop is the one held by the body's last node.
    current = end.config;
    loop.config = current;
    rate = end.globalRate;
    if (end.defaultPrecompFlags != precomp) {
        // A second round starts with other flags than the first.
        if (!chainIgnoresPrecompFlags(loop.loop) || !chainIgnoresPrecompFlags(loop.next)) {
            throw VLAWGCompilerException(ErrorMessages::format(msg::kPrecompFlagsUnknownAfterLoop));
        }
        precomp = end.defaultPrecompFlags;
    }
}

void PrefetchPlanner::propagatePlayConfig(const NodePtr& start)
{
    if (!start) {
        return;
    }
    // The seed is the state stored on the chain's head, which prepareBody writes for branch
    // entries and loop bodies.
    PlayConfig current = start->currentCwvf;
    int32_t rate = start->globalRate;
    uint32_t precomp = start->defaultPrecompFlags;
    CancelCountdown ticks(kCancelStride);
    for (Node* node = start.get(); node; node = node->next.get()) {
        ticks.tick();
        switch (node->type) {
        case ePLAY:
        case eTABLE:
            propagateAtPlay(*node, current, rate, precomp);
            break;
        case eBRANCH:
            propagateAtBranch(*node, current, rate, precomp);
            break;
        case eLOOP:
            propagateAtLoop(*node, current, rate, precomp);
            break;
        // A rate node supplies the new global rate from its own field, while the config and flags
        // pass through.
        case eRATE:
            node->config = current;
            rate = node->globalRate;
            node->defaultPrecompFlags = precomp;
            break;
        // A setprecomp node supplies the flags from its own field.
        case eSETPRECOMP:
            node->config = current;
            node->globalRate = rate;
            precomp = node->defaultPrecompFlags;
            break;
        default:
            node->config = current;
            node->globalRate = rate;
            node->defaultPrecompFlags = precomp;
            break;
        }
        // Every node, branches and loops included, ends up holding the state in force behind it,
        // and lastOfChain reads that state at the end of a body.
        node->currentCwvf = current;
    }
}

}  // namespace velora
