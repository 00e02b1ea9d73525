// What a stop unwinds is freed after the stop, by the thread's next compile;
// anything else is freed where it is dropped.

#include "support/CancelScope.hpp"
#include "support/ReleaseAfterStop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>

using namespace velora;

namespace {

// Asks to stop while `stop` is set.
class SwitchHook : public CancelCallback {
public:
    bool poll() override { return stop; }
    bool stop = false;
};

// Counts the owners alive: a moved-from one owns nothing.
struct Tracked {
    static inline int alive = 0;
    Tracked() : owns(true) { ++alive; }
    Tracked(Tracked&& other) noexcept : owns(std::exchange(other.owns, false)) {}
    Tracked& operator=(Tracked&&) = delete;
    ~Tracked()
    {
        if (owns) {
            --alive;
        }
    }
    bool owns;
};

// A compile inside a scope that drops one owner, stopped or failing.
void compileDropping(const std::shared_ptr<SwitchHook>& hook, bool stops)
{
    const CancelScope cancel(hook);
    const StopReleaseScope scope;
    const KeptAfterStop<Tracked> owner{Tracked()};
    if (stops) {
        throw CompileCancelled();
    }
    throw std::runtime_error("failed");
}

}  // namespace

TEST(ReleaseAfterStop, AStoppedCompileLeavesItsOwnersToTheNextOneAndOthersFreeAtOnce)
{
    auto hook = std::make_shared<SwitchHook>();
    Tracked::alive = 0;

    EXPECT_THROW(compileDropping(hook, false), std::runtime_error);
    EXPECT_EQ(Tracked::alive, 0);

    // Two stops in a row: the second compile frees the first one's owner
    // before it runs, and keeps its own.
    EXPECT_THROW(compileDropping(hook, true), CompileCancelled);
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_THROW(compileDropping(hook, true), CompileCancelled);
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_FALSE(unwindingStop());

    // A next compile asked to stop before it begins frees nothing and
    // throws; the one after that frees what waits.
    hook->stop = true;
    {
        const CancelScope cancel(hook);
        EXPECT_THROW(StopReleaseScope(), CompileCancelled);
    }
    EXPECT_EQ(Tracked::alive, 1);
    hook->stop = false;
    {
        const CancelScope cancel(hook);
        const StopReleaseScope scope;
        EXPECT_EQ(Tracked::alive, 0);
    }

    // Without a scope a stop frees at once.
    try {
        const KeptAfterStop<Tracked> owner{Tracked()};
        throw CompileCancelled();
    } catch (const CompileCancelled&) {
    }
    EXPECT_EQ(Tracked::alive, 0);
}
