// What a stop unwinds is freed after the stop, by the thread's next compile;
// anything else is freed where it is dropped.

#include "support/CancelScope.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "support/ThreadState.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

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

// Asks to stop from poll `stopAt` on (never when 0), counting its polls.
class CountingHook : public CancelCallback {
public:
    bool poll() override { return ++polls >= stopAt && stopAt != 0; }
    int polls = 0;
    int stopAt = 0;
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

// A compile's end frees what it built a piece at a time and asks between
// pieces: a stop asked there leaves the rest to the next compile, as a stop
// anywhere else does.
TEST(ReleaseAfterStop, AStopAskedWhileACompileFreesItsLargeOwnersLeavesTheRestToTheNextCompile)
{
    std::thread([] {
        auto hook = std::make_shared<CountingHook>();
        Tracked::alive = 0;
        {
            const CancelScope cancel(hook);
            const StopReleaseScope scope;
            {
                KeptAfterStop<std::vector<Tracked>> owner{std::vector<Tracked>(10 * kFreedPiece)};
                hook->stopAt = 3;
            }
            // Two pieces went before the third question.
            EXPECT_EQ(hook->polls, 3);
            EXPECT_EQ(Tracked::alive, static_cast<int>(8 * kFreedPiece));
            // From then on the compile is stopped: an owner asks no more.
            EXPECT_TRUE(unwindingStop());
            {
                const KeptAfterStop<Tracked> small{Tracked()};
            }
            EXPECT_EQ(hook->polls, 3);
            EXPECT_EQ(Tracked::alive, static_cast<int>(8 * kFreedPiece) + 1);
        }
        EXPECT_FALSE(unwindingStop());

        // The next compile frees all of it, asking on the way.
        hook->stopAt = 0;
        hook->polls = 0;
        {
            const CancelScope cancel(hook);
            const StopReleaseScope scope;
            EXPECT_EQ(Tracked::alive, 0);
            EXPECT_GE(hook->polls, 8);
        }
    }).join();
}

// A Python signal handler, run by a compile's poll, may compile, and that
// compile may stop: the outer compile then goes on freeing what it drops.
TEST(ReleaseAfterStop, AStoppedCompileInsideAnotherLeavesTheOuterOneAsItWas)
{
    std::thread([] {
        auto hook = std::make_shared<SwitchHook>();
        Tracked::alive = 0;
        const CompileStateScope outer;
        const CancelScope cancel(hook);
        const StopReleaseScope scope;
        EXPECT_THROW(
            {
                const CompileStateScope inner;
                compileDropping(hook, true);
            },
            CompileCancelled);
        // The inner compile's owner waits for the thread's next compile.
        EXPECT_EQ(Tracked::alive, 1);
        EXPECT_FALSE(unwindingStop());
        {
            const KeptAfterStop<Tracked> owner{Tracked()};
        }
        EXPECT_EQ(Tracked::alive, 1);
    }).join();
}
