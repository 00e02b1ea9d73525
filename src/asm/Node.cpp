#include "asm/Node.hpp"

#include "support/ThreadState.hpp"

#include <stdexcept>

namespace velora {

namespace {
// Never reset between compiles in normal use, so it may rise for the life of
// the thread; wrap instead of overflowing.
int32_t drawNodeId()
{
    int32_t& counter = compileState().nodeIds;
    const int32_t id = counter;
    counter = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return id;
}

Node::Waves emptySlots(int deviceCount)
{
    if (deviceCount < 0) {
        throw std::length_error("cannot create std::vector larger than max_size()");
    }
    return Node::Waves(static_cast<std::size_t>(deviceCount));
}
}  // namespace

Node::~Node()
{
    if (!next && !loop && branches.empty()) {
        return;
    }
    // A node this one owns alone dies with it: its links are taken over
    // first, so that it dies without children and the chain is freed in this
    // loop. A node someone else still holds keeps its links. Only a node
    // with more than one link parks the others, so a plain chain allocates
    // nothing.
    std::vector<Ptr> parked;
    Ptr current;
    auto keep = [&](Ptr& link) {
        if (!link) {
            return;
        }
        if (current) {
            parked.push_back(std::move(link));
        } else {
            current = std::move(link);
        }
    };
    auto takeLinks = [&](Node& owner) {
        keep(owner.next);
        keep(owner.loop);
        for (Ptr& branch : owner.branches) {
            keep(branch);
        }
        owner.branches.clear();
    };
    takeLinks(*this);
    while (current) {
        Ptr node = std::move(current);
        if (node.use_count() == 1) {
            takeLinks(*node);
        }
        node.reset();
        if (!current && !parked.empty()) {
            current = std::move(parked.back());
            parked.pop_back();
        }
    }
}

void Node::resetIdCounter(int32_t value)
{
    compileState().nodeIds = value;
}

Node::Node(int type, int asmId, int deviceCount)
    : nodeId(drawNodeId()), asmId(asmId), wavesPerDev(emptySlots(deviceCount)), type(type)
{
}

Node::Node(int32_t nodeId, int32_t asmId, Waves wavesPerDev, int32_t deviceIndex, int32_t type,
           const PlayConfig& config, const PlayConfig& currentCwvf, AsmRegister indexOffsetReg,
           int32_t length, AsmRegister lengthReg, int32_t tableIndex, Ptr next,
           std::vector<Ptr> branches, Ptr loop, WeakPtr parent, int32_t globalRate,
           uint32_t defaultPrecompFlags, bool loopBodyRunsAtLeastOnce,
           bool branchMaySkipAllBodies, int32_t trig)
    : nodeId(nodeId),
      asmId(asmId),
      wavesPerDev(std::move(wavesPerDev)),
      deviceIndex(deviceIndex),
      type(type),
      config(config),
      currentCwvf(currentCwvf),
      indexOffsetReg(indexOffsetReg),
      length(length),
      lengthReg(lengthReg),
      tableIndex(tableIndex),
      next(std::move(next)),
      branches(std::move(branches)),
      loop(std::move(loop)),
      parent(std::move(parent)),
      globalRate(globalRate),
      defaultPrecompFlags(defaultPrecompFlags),
      loopBodyRunsAtLeastOnce(loopBodyRunsAtLeastOnce),
      branchMaySkipAllBodies(branchMaySkipAllBodies),
      trig(trig)
{
}

void Node::setWaves(Waves&& waves, int index)
{
    deviceIndex = index;
    wavesPerDev = std::move(waves);
}

void Node::setWave(std::string name, int index)
{
    // Callers pass an index below the device count; at() turns a slip into
    // an exception rather than a write past the end.
    wavesPerDev.at(static_cast<std::size_t>(index)) = std::move(name);
}

std::optional<std::string> Node::getWave() const
{
    if (deviceIndex < 0) {
        return std::nullopt;
    }
    return wavesPerDev.at(static_cast<std::size_t>(deviceIndex));
}

}  // namespace velora
