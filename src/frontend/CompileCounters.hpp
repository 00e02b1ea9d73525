#pragma once

#include "frontend/EffectJournal.hpp"

#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace velora::compileCounters {

// The per-thread numbering of one compile: the register numbers and label
// suffixes that the scopes, the code generator, the optimiser and the wave
// planner hand out, and the random engine of the random built-ins. Per thread
// so that compiles on different threads number independently; the global
// scope resets them at the start of every compile (see Resources).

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

// The numbering of a compile set aside while another compile runs on its
// thread (one started by a Python signal handler that the first compile's
// poll for pending signals runs), given back when that one ends.
struct Saved {
    uint32_t registers = 0;
    uint32_t labels = 0;
    std::unique_ptr<std::mt19937_64> engine;
    effectJournal::Stamp engineKeptFor;
    // The outer compile's open passes and their undos.
    effectJournal::Saved journal;
};
// Takes the thread's numbering, engine and effect journal; the next compile starts afresh.
Saved setAside();
// Puts them back, dropping what the compile in between left.
void restore(Saved&& saved);

}  // namespace velora::compileCounters
