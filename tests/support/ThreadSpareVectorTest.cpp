#include "support/ThreadSpareVector.hpp"

#include "../alloc_failure/AllocationProbe.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace velora {
namespace {

// Each test runs on a thread of its own, so that it starts with nothing kept;
// the thread has its state, as one that compiles has.
template <class Body>
void onFreshThread(Body body)
{
    std::thread([&body] {
        ThreadState::current();
        body();
    }).join();
}

// Kept in a part of the thread's state that nothing else on the test's fresh
// thread uses.
using Spare =
    ThreadSpareVector<std::string, std::size_t{8} << 20, std::allocator<std::string>, &ThreadState::spareScopeNames>;
constexpr std::size_t kFrom = Spare::kFrom;
constexpr std::size_t kMost = (std::size_t{8} << 20) / sizeof(std::string);

std::vector<std::string> fullVector(std::size_t count)
{
    std::vector<std::string> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        items.push_back("name" + std::to_string(i));
    }
    return items;
}

TEST(ThreadSpareVector, AGrowingVectorTakesTheKeptStorageWithItsItems)
{
    onFreshThread([] {
        std::vector<std::string> gone(kFrom * 2);
        const std::string* kept = gone.data();
        Spare::keep(gone);
        EXPECT_EQ(gone.capacity(), 0u);

        std::vector<std::string> growing = fullVector(kFrom);
        ASSERT_EQ(growing.size(), growing.capacity());
        EXPECT_TRUE(Spare::growInto(growing));
        EXPECT_EQ(growing.data(), kept);
        EXPECT_EQ(growing, fullVector(kFrom));
        // Taken once: the next one grows on the heap.
        std::vector<std::string> another = fullVector(kFrom);
        EXPECT_FALSE(Spare::growInto(another));
    });
}

TEST(ThreadSpareVector, KeepsOnlyLargeStorageWithinTheBoundAndTheLargest)
{
    onFreshThread([] {
        std::vector<std::string> small(Spare::kFrom - 1);
        Spare::keep(small);
        EXPECT_EQ(small.capacity(), Spare::kFrom - 1);
        std::vector<std::string> huge(kMost + 1);
        Spare::keep(huge);
        EXPECT_EQ(huge.capacity(), kMost + 1);

        std::vector<std::string> large(kFrom * 2);
        Spare::keep(large);
        std::vector<std::string> smaller(kFrom);
        Spare::keep(smaller);
        EXPECT_EQ(smaller.capacity(), kFrom);
        EXPECT_GE(Spare::take(kFrom + 1).capacity(), kFrom * 2);
        EXPECT_EQ(Spare::take(kFrom + 1).capacity(), 0u);
    });
}

TEST(ThreadSpareVector, ThreadsKeepTheirOwn)
{
    onFreshThread([] {
        std::vector<std::string> gone(kFrom);
        Spare::keep(gone);
        onFreshThread([] { EXPECT_EQ(Spare::take(10).capacity(), 0u); });
        EXPECT_GE(Spare::take(10).capacity(), kFrom);
    });
}

// Owners keep their storage from destructors: on a thread whose holder for
// it is not made yet, a lack of memory leaves the storage to be freed.
TEST(ThreadSpareVector, KeepingWithoutMemoryForTheHolderLeavesTheStorage)
{
    onFreshThread([] {
        std::vector<std::string> gone(kFrom);
        const auto tried = testing_support::allocationsTriedWithoutMemory([&gone] { Spare::keep(gone); });
        if (!tried) {
            GTEST_SKIP() << "the address sanitizer brings its own allocator";
        }
        EXPECT_GE(*tried, 1);
        EXPECT_EQ(gone.capacity(), kFrom);
        EXPECT_EQ(Spare::take(10).capacity(), 0u);
        // With memory, the holder is made and keeps it.
        Spare::keep(gone);
        EXPECT_EQ(gone.capacity(), 0u);
        EXPECT_GE(Spare::take(10).capacity(), kFrom);
    });
}

}  // namespace
}  // namespace velora
