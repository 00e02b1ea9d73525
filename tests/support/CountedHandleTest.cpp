#include "support/CountedHandle.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace velora;

namespace {

// Records which objects lost their last handle, in order.
struct Probe : HandleCount {
    explicit Probe(int id) : id(id) {}
    int id;
    // A handle to look at while the object is released.
    const CountedHandle<Probe>* watched = nullptr;
    bool watchedWasEmpty = false;
};

std::vector<int>& gone()
{
    static std::vector<int> ids;
    return ids;
}

}  // namespace

namespace velora {
// Found beside Probe by the handle.
void lastHandleGone(Probe* probe) noexcept
{
    gone().push_back(probe->id);
    if (probe->watched != nullptr) {
        probe->watchedWasEmpty = *probe->watched == nullptr;
    }
}
}  // namespace velora

using ProbeHandle = CountedHandle<Probe>;

class CountedHandleTest : public ::testing::Test {
protected:
    void SetUp() override { gone().clear(); }
};

// Every way a handle lets go must release the object exactly once, after
// its last holder and not before.
TEST_F(CountedHandleTest, TheLastHandleReleasesTheObjectOnce)
{
    Probe first(1);
    Probe second(2);
    {
        ProbeHandle a = ProbeHandle::adopt(&first);
        ProbeHandle b = a;
        EXPECT_EQ(a.use_count(), 2);
        EXPECT_TRUE(a == b);

        ProbeHandle moved = std::move(b);
        EXPECT_EQ(b, nullptr);
        EXPECT_EQ(b.use_count(), 0);
        EXPECT_EQ(a.use_count(), 2);  // a move adds no holder

        a = a;  // assigning a handle to itself keeps the object
        EXPECT_EQ(moved.use_count(), 2);
        a.reset();
        EXPECT_TRUE(gone().empty());
        EXPECT_EQ(moved.use_count(), 1);

        // Assigning over the last handle releases what it held.
        ProbeHandle other = ProbeHandle::adopt(&second);
        moved = other;
        EXPECT_EQ(gone(), std::vector<int>{1});
        EXPECT_EQ(second.holderCount(), 2u);

        moved = std::move(other);
        EXPECT_EQ(second.holderCount(), 1u);
        moved = nullptr;
        EXPECT_EQ(gone(), (std::vector<int>{1, 2}));
        EXPECT_FALSE(moved);
    }
    // The empty handles that went at the end of the scope released nothing.
    EXPECT_EQ(gone(), (std::vector<int>{1, 2}));
}

TEST_F(CountedHandleTest, ACopiedObjectIsHeldByNobody)
{
    Probe original(1);
    const ProbeHandle held = ProbeHandle::adopt(&original);
    Probe copy = original;
    EXPECT_EQ(copy.holderCount(), 0u);
    copy = original;
    EXPECT_EQ(copy.holderCount(), 0u);
    original = Probe(3);
    EXPECT_EQ(original.holderCount(), 1u);  // assigning keeps its own holders
    EXPECT_EQ(held->id, 3);
    EXPECT_EQ(&*held, held.get());
}

// An object whose release drops further handles (a result holding another)
// must find the handle that let it go already empty.
TEST_F(CountedHandleTest, AResetHandleIsEmptyBeforeTheObjectGoes)
{
    Probe probe(1);
    ProbeHandle handle = ProbeHandle::adopt(&probe);
    probe.watched = &handle;
    handle.reset();
    EXPECT_TRUE(probe.watchedWasEmpty);
    EXPECT_EQ(gone(), std::vector<int>{1});
}
