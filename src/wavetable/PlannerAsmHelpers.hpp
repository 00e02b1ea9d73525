#pragma once

// Small helpers that the planner's instruction generation shares between
// the load, table and play sequences.

#include "asm/Asm.hpp"
#include "asm/Node.hpp"
#include "frontend/AsmRegister.hpp"
#include "frontend/CompileCounters.hpp"

#include <iterator>
#include <vector>

namespace velora {

inline AsmRegister freshPlannerRegister()
{
    return AsmRegister(compileCounters::newRegister());
}

// Appends what a builder made (some builders split into several entries).
inline void appendEntries(std::vector<Asm>& entries, std::vector<Asm> made)
{
    entries.insert(entries.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
}

// Whether the program moves the node's start by a run-time index offset.
inline bool hasIndexOffset(const Node& node)
{
    return node.indexOffsetReg.isValid() && !(node.indexOffsetReg == kR0);
}

}  // namespace velora
