#include "asm/NodeMoves.hpp"

#include "asm/GraphLinks.hpp"
#include "asm/Node.hpp"
#include "asm/NodeArena.hpp"
#include "asm/NodeType.hpp"
#include "support/ErrorMessages.hpp"
#include "support/Exception.hpp"

namespace velora {

namespace {
// The asmId that a node moved above a takes: a branch or loop node stands
// for no entry of its own, so the one above it is asked.
int32_t asmIdAbove(const std::shared_ptr<Node>& a)
{
    std::shared_ptr<Node> node = a;
    while (node && (node->type == eBRANCH || node->type == eLOOP)) {
        node = node->parent.lock();
    }
    return node ? node->asmId : 0;
}
}  // namespace

void swapNodes(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b)
{
    if (b->parent.lock() != a) {
        throw VLAWGCompilerException(
            ErrorMessages::format(msg::kPrefetchError, ErrorMessages::text(msg::kSwapUnconnectedNodes)));
    }
    const int32_t asmId = asmIdAbove(a);
    if (asmId > 0) {
        b->asmId = asmId;
    }
    const std::shared_ptr<Node> grandParent = a->parent.lock();
    const std::shared_ptr<Node> below = b->next;
    replaceChild(grandParent, a, b);
    if (!grandParent) {
        b->parent.reset();
    }
    replaceChild(b, below, a);
    replaceChild(a, b, below);
}

std::shared_ptr<Node> cloneLoadNode(const Node& load, NodeArena& arena)
{
    auto clone = arena.make(load.type, load.asmId, static_cast<int>(load.wavesPerDev.size()));
    clone->deviceIndex = load.deviceIndex;
    clone->wavesPerDev = load.wavesPerDev;
    clone->play.insert(clone->play.end(), load.play.begin(), load.play.end());
    clone->indexOffsetReg = load.indexOffsetReg;
    clone->lengthReg = load.lengthReg;
    clone->trig = load.trig;
    return clone;
}

}  // namespace velora
