#include "frontend/CompileCounters.hpp"

#include "frontend/EffectJournal.hpp"
#include "support/ThreadState.hpp"

#include <cstdint>

namespace velora::compileCounters {

namespace {

// The random engine, with the pass that last kept its state for the undo.
struct Engine {
    std::mt19937_64 engine;
    effectJournal::Stamp keptFor;
};

// The numbering and the engine are the compile's, in its state on the thread
// (support/ThreadState.hpp): a compile inside it starts with its own.
Engine& threadEngine()
{
    return CompilePart<Engine, &CompileState::randomEngine>::forCompile();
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
    Engine& state = threadEngine();
    std::mt19937_64& engine = state.engine;
    // A pass whose effects must not be kept gets the engine's state put
    // back: copied only when the pass uses the engine, once per pass.
    if (state.keptFor.keepOnce()) {
        effectJournal::record([&engine, kept = engine]() noexcept { engine = kept; });
    }
    return engine;
}

void reset()
{
    CompileState& state = compileState();
    state.registers = 1;
    state.labels = 0;
    Engine& random = threadEngine();
    random.engine.seed(5489u);
    random.keptFor = {};
    effectJournal::reset();
}

}  // namespace velora::compileCounters
