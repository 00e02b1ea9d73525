// What a compile keeps per thread: a compile inside another runs in a state
// of its own and gives the outer one back whole; what the thread keeps is
// shared; a thread that ends frees its state and makes none again.

#include "support/ThreadState.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace velora {
namespace {

// Each test runs on a thread of its own, so that it starts with no state.
template <class Body>
void onFreshThread(Body body)
{
    std::thread(body).join();
}

TEST(CompileStateScope, ACompileInsideAnotherStartsAfreshAndGivesTheOuterStateBack)
{
    onFreshThread([] {
        ThreadState& thread = ThreadState::current();
        const CompileStateScope outer;
        // The thread's first compile runs in the thread's own state.
        CompileState& outerState = compileState();
        EXPECT_EQ(&outerState, &thread.own);
        outerState.registers = 7;
        outerState.recordIds = 11;
        outerState.randomEngine.make<int>() = 5;
        {
            const CompileStateScope inner;
            CompileState& innerState = compileState();
            EXPECT_NE(&innerState, &outerState);
            EXPECT_EQ(innerState.registers, 0u);
            EXPECT_EQ(innerState.recordIds, 0);
            EXPECT_EQ(innerState.randomEngine.get<int>(), nullptr);
            innerState.registers = 99;
            innerState.randomEngine.make<int>() = 6;
            {
                const CompileStateScope third;
                EXPECT_NE(&compileState(), &innerState);
                EXPECT_EQ(compileState().registers, 0u);
            }
            EXPECT_EQ(&compileState(), &innerState);
            EXPECT_EQ(innerState.registers, 99u);
            // What the thread keeps is the same for every compile on it.
            EXPECT_EQ(&ThreadState::current(), &thread);
        }
        EXPECT_EQ(&compileState(), &outerState);
        EXPECT_EQ(outerState.registers, 7u);
        EXPECT_EQ(outerState.recordIds, 11);
        EXPECT_EQ(*outerState.randomEngine.get<int>(), 5);
    });
}

// Made before the thread's state, so that it goes after it when the thread
// ends: what it asks for then is what an owner dropped late finds.
struct AskedAtThreadEnd {
    bool* foundNone;
    ~AskedAtThreadEnd() { *foundNone = ThreadState::existing() == nullptr && ThreadState::forThread() == nullptr; }
};

TEST(ThreadState, AThreadThatEndsFreesItsStateAndMakesNoneAgain)
{
    bool foundNone = false;
    onFreshThread([&foundNone] {
        thread_local AskedAtThreadEnd asked{&foundNone};
        asked.foundNone = &foundNone;
        EXPECT_EQ(ThreadState::existing(), nullptr);
        ThreadState* made = ThreadState::forThread();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(ThreadState::existing(), made);
        EXPECT_EQ(&ThreadState::current(), made);
    });
    EXPECT_TRUE(foundNone);
}

}  // namespace
}  // namespace velora
