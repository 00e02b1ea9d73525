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

namespace {
bool hasLinks(const Node& node)
{
    return node.next || node.loop || !node.branches.empty();
}

// Takes one of the node's links out, its loop first; null when the link
// taken was an empty branch.
Node::Ptr takeOneLink(Node& owner)
{
    if (owner.loop) {
        return std::move(owner.loop);
    }
    if (!owner.branches.empty()) {
        Node::Ptr branch = std::move(owner.branches.back());
        owner.branches.pop_back();
        return branch;
    }
    return std::move(owner.next);
}
}  // namespace

Node::~Node()
{
    if (!hasLinks(*this)) {
        return;
    }
    // A node this one owns alone dies with it, without recursing (a chain is
    // as long as the program) and without allocating (a destructor that ran
    // out of memory could only terminate). Its links are taken out one at a
    // time, so that it dies without children. A node with links left waits
    // on a stack threaded through its own `loop`, which is free by then: the
    // loop is always the first link taken out. A node someone else still
    // holds keeps its links.
    Ptr waiting;
    Ptr current;
    for (;;) {
        if (!current) {
            if (waiting) {
                current = std::move(waiting);
                waiting = std::move(current->loop);
            } else if (hasLinks(*this)) {
                current = takeOneLink(*this);
                continue;
            } else {
                return;
            }
        }
        if (current.use_count() != 1 || !hasLinks(*current)) {
            current.reset();
            continue;
        }
        Ptr child = takeOneLink(*current);
        if (hasLinks(*current)) {
            current->loop = std::move(waiting);
            waiting = std::move(current);
        } else {
            current.reset();
        }
        current = std::move(child);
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
