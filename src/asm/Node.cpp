#include "asm/Node.hpp"

#include <stdexcept>

namespace velora {

namespace {
// Never reset between compiles in normal use, so it may rise for the life of
// the process; wrap instead of overflowing.
thread_local int32_t nodeIdCounter = 0;

int32_t drawNodeId()
{
    const int32_t id = nodeIdCounter;
    nodeIdCounter = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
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

void Node::resetIdCounter(int32_t value)
{
    nodeIdCounter = value;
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
