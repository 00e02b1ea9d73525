#include "frontend/CompileCounters.hpp"

#include <cstdint>

namespace velora::compileCounters {

namespace {
thread_local uint32_t tRegisterCounter = 0;
thread_local uint32_t tLabelCounter = 0;

std::mt19937_64& threadEngine()
{
    thread_local std::mt19937_64 engine;
    return engine;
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

}  // namespace velora::compileCounters
