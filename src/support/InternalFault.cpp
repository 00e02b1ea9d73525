#include "support/InternalFault.hpp"

#include "support/CompilerException.hpp"
#include "support/ThreadState.hpp"

#include <string>

namespace velora {

void noteInternalFault(const char* what) noexcept
{
    // Outside any compile there is nothing to end; a unit test of the caller
    // reads the fault through the thread's own compile state.
    ThreadState* thread = ThreadState::existing();
    if (thread != nullptr && thread->compile->internalFault == nullptr) {
        thread->compile->internalFault = what;
    }
}

const char* internalFault() noexcept
{
    const ThreadState* thread = ThreadState::existing();
    return thread != nullptr ? thread->compile->internalFault : nullptr;
}

void throwIfInternalFault()
{
    if (const char* what = internalFault()) {
        throw CompilerException(std::string("Internal compiler error: ") + what);
    }
}

}  // namespace velora
