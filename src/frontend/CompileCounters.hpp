#pragma once

#include <random>
#include <string>

namespace velora::compileCounters {

// The per-thread numbering of one compile: the register numbers and label
// suffixes that the scopes, the code generator, the optimiser and the wave
// planner hand out, and the random engine of the random built-ins. Per
// compile on its thread (support/ThreadState.hpp), so that compiles on
// different threads, and a compile inside another, number independently; the
// global scope resets them at the start of every compile (see Resources).

// The register counter's value; the counter then grows by one.
int newRegister();
// The prefix ("label" when empty) followed by the label counter's value; the
// counter then grows by one.
std::string newLabel(const std::string& prefix);
// A pass whose effects must not be kept gets the engine put back when it
// ends (EffectJournal.hpp).
std::mt19937_64& randomEngine();
// Registers from 1, labels from 0, the engine reseeded, no undo left in the
// effect journal.
void reset();

}  // namespace velora::compileCounters
