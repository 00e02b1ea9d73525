#include "frontend/CompileCounters.hpp"

#include "frontend/EffectJournal.hpp"

#include <cstdint>
#include <memory>

namespace velora::compileCounters {

namespace {
thread_local uint32_t tRegisterCounter = 0;
thread_local uint32_t tLabelCounter = 0;

struct ThreadEngine {
    std::mt19937_64 engine;
    // The pass that last kept the engine's state for its undo.
    uint64_t keptFor = 0;
};

ThreadEngine& threadEngine()
{
    // On the heap: its 2.5 kB would keep the module's thread-local block
    // from fitting the room a host process keeps for fast access.
    thread_local std::unique_ptr<ThreadEngine> engine;
    if (!engine) {
        engine = std::make_unique<ThreadEngine>();
    }
    return *engine;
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
    ThreadEngine& held = threadEngine();
    // A pass whose effects must not be kept gets the engine's state put
    // back: copied only when the pass uses the engine, once per pass.
    if (effectJournal::recording() && held.keptFor != effectJournal::currentPass()) {
        effectJournal::record([&held, kept = held] { held = kept; });
        held.keptFor = effectJournal::currentPass();
    }
    return held.engine;
}

void reset()
{
    tRegisterCounter = 1;
    tLabelCounter = 0;
    threadEngine().engine.seed(5489u);
    threadEngine().keptFor = 0;
    effectJournal::reset();
}

}  // namespace velora::compileCounters
