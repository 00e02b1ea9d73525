#include "frontend/CompileCounters.hpp"

#include "frontend/EffectJournal.hpp"

#include <cstdint>
#include <memory>

namespace velora::compileCounters {

namespace {
thread_local uint32_t tRegisterCounter = 0;
thread_local uint32_t tLabelCounter = 0;

// On the heap: its 2.5 kB would keep the module's thread-local block from
// fitting the room a host process keeps for fast access.
thread_local std::unique_ptr<std::mt19937_64> tEngine;
// The pass that last kept the engine's state for its undo.
thread_local effectJournal::Stamp tEngineKeptFor;

std::mt19937_64& threadEngine()
{
    if (!tEngine) {
        tEngine = std::make_unique<std::mt19937_64>();
    }
    return *tEngine;
}
}  // namespace

int newRegister()
{
    // Unsigned so that even an absurd number of registers wraps instead of
    // overflowing.
    return static_cast<int32_t>(tRegisterCounter++);
}

std::string newLabel(const std::string& prefix)
{
    std::string label = prefix.empty() ? std::string("label") : prefix;
    label += std::to_string(tLabelCounter++);
    return label;
}

std::mt19937_64& randomEngine()
{
    std::mt19937_64& engine = threadEngine();
    // A pass whose effects must not be kept gets the engine's state put
    // back: copied only when the pass uses the engine, once per pass.
    if (tEngineKeptFor.keepOnce()) {
        effectJournal::record([&engine, kept = engine] { engine = kept; });
    }
    return engine;
}

void reset()
{
    tRegisterCounter = 1;
    tLabelCounter = 0;
    threadEngine().seed(5489u);
    tEngineKeptFor = {};
    effectJournal::reset();
}

Saved setAside()
{
    Saved saved{tRegisterCounter, tLabelCounter, std::move(tEngine), tEngineKeptFor, effectJournal::setAside()};
    tEngineKeptFor = {};
    return saved;
}

void restore(Saved&& saved)
{
    tRegisterCounter = saved.registers;
    tLabelCounter = saved.labels;
    tEngine = std::move(saved.engine);
    tEngineKeptFor = saved.engineKeptFor;
    effectJournal::restore(std::move(saved.journal));
}

}  // namespace velora::compileCounters
