#include "frontend/CompileCounters.hpp"

#include <cstdint>
#include <memory>

namespace velora::compileCounters {

namespace {
thread_local uint32_t tRegisterCounter = 0;
thread_local uint32_t tLabelCounter = 0;

// On the heap: its 2.5 kB would keep the module's thread-local block from
// fitting the room a host process keeps for fast access.
thread_local std::unique_ptr<std::mt19937_64> tEngine;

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
    return threadEngine();
}

void reset()
{
    tRegisterCounter = 1;
    tLabelCounter = 0;
    threadEngine().seed(5489u);
}

Saved setAside()
{
    return Saved{tRegisterCounter, tLabelCounter, std::move(tEngine)};
}

void restore(Saved&& saved)
{
    tRegisterCounter = saved.registers;
    tLabelCounter = saved.labels;
    tEngine = std::move(saved.engine);
}

}  // namespace velora::compileCounters
