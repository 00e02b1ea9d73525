/*
 * Keeps the load-planning work stack with each entry's innermost loop index, so the loops around a
 * node form a chain through Loop::outer that pop makes current.
 */
#include "wavetable/LoadPlanningWalk.hpp"

#include "asm/Node.hpp"

namespace velora {

LoadPlanningWalk::LoadPlanningWalk(std::shared_ptr<Node> start)
{
    entries.push_back({std::move(start), -1});
}

std::shared_ptr<Node> LoadPlanningWalk::pop()
{
    Entry entry = std::move(entries.back());
    entries.pop_back();
    current = entry.loop;
    popped = entry.node;
    return std::move(entry.node);
}

void LoadPlanningWalk::push(std::shared_ptr<Node> node)
{
    entries.push_back({std::move(node), current});
}

void LoadPlanningWalk::pushLoopBody(std::shared_ptr<Node> body)
{
    // The loop node just popped lies inside the loops current at its pop, so that index becomes
    // its outer link.
    loops.push_back({popped, current});
    entries.push_back({std::move(body), static_cast<int32_t>(loops.size() - 1)});
}

}  // namespace velora
