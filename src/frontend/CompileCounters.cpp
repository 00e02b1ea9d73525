#include "frontend/CompileCounters.hpp"

#include "frontend/EffectJournal.hpp"
#include "support/ThreadState.hpp"

#include <cstdint>

namespace velora::compileCounters {

namespace {
// The numbering and the engine are the compile's, in its state on the thread
// (support/ThreadState.hpp): a compile inside it starts with its own.
std::mt19937_64& threadEngine()
{
    return CompilePart<std::mt19937_64, &CompileState::randomEngine>::forCompile();
}
}  // namespace

int newRegister()
{
    // Unsigned so that even an absurd number of registers wraps instead of
    // overflowing.
    return static_cast<int32_t>(compileState().registers++);
}

std::string newLabel(const std::string& prefix)
{
    std::string label = prefix.empty() ? std::string("label") : prefix;
    label += std::to_string(compileState().labels++);
    return label;
}

std::mt19937_64& randomEngine()
{
    std::mt19937_64& engine = threadEngine();
    uint64_t& engineKeptFor = compileState().engineKeptFor;
    // A pass whose effects must not be kept gets the engine's state put
    // back: copied only when the pass uses the engine, once per pass.
    if (effectJournal::recording() && engineKeptFor != effectJournal::currentPass()) {
        effectJournal::record([&engine, &engineKeptFor, kept = engine, keptFor = engineKeptFor] {
            engine = kept;
            engineKeptFor = keptFor;
        });
        engineKeptFor = effectJournal::currentPass();
    }
    return engine;
}

void reset()
{
    CompileState& state = compileState();
    state.registers = 1;
    state.labels = 0;
    threadEngine().seed(5489u);
    state.engineKeptFor = 0;
    effectJournal::reset();
}

}  // namespace velora::compileCounters
