#include "asm/SpareRecordBuffers.hpp"

namespace velora {

namespace {
// Plain data, so that a list freed while the thread ends still finds it.
struct State {
    SpareRecordBuffers* spares;
    bool ended;
};
thread_local State state{};

struct Release {
    ~Release()
    {
        state.ended = true;
        delete state.spares;
        state.spares = nullptr;
    }
};
}  // namespace

SpareRecordBuffers* SpareRecordBuffers::forThread()
{
    if (state.spares == nullptr && !state.ended) {
        state.spares = new SpareRecordBuffers();
        thread_local const Release release;
    }
    return state.spares;
}

SpareRecordBuffers* SpareRecordBuffers::existing() noexcept
{
    return state.spares;
}

}  // namespace velora
