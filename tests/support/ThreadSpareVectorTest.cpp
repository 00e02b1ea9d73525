#include "support/ThreadSpareVector.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace velora {
namespace {

// Each test runs on a thread of its own, so that it starts with nothing kept.
template <class Body>
void onFreshThread(Body body)
{
    std::thread(body).join();
}

using Spare = ThreadSpareVector<std::string, 64 * 1024 * sizeof(std::string)>;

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
        std::vector<std::string> gone(8192);
        const std::string* kept = gone.data();
        Spare::keep(gone);
        EXPECT_EQ(gone.capacity(), 0u);

        std::vector<std::string> growing = fullVector(Spare::kFrom);
        ASSERT_EQ(growing.size(), growing.capacity());
        EXPECT_TRUE(Spare::growInto(growing));
        EXPECT_EQ(growing.data(), kept);
        EXPECT_EQ(growing, fullVector(Spare::kFrom));
        // Taken once: the next one grows on the heap.
        std::vector<std::string> another = fullVector(Spare::kFrom);
        EXPECT_FALSE(Spare::growInto(another));
    });
}

TEST(ThreadSpareVector, KeepsOnlyLargeStorageWithinTheBoundAndTheLargest)
{
    onFreshThread([] {
        std::vector<std::string> small(Spare::kFrom - 1);
        Spare::keep(small);
        EXPECT_EQ(small.capacity(), Spare::kFrom - 1);
        std::vector<std::string> huge(64 * 1024 + 1);
        Spare::keep(huge);
        EXPECT_EQ(huge.capacity(), 64u * 1024 + 1);

        std::vector<std::string> large(4096);
        Spare::keep(large);
        std::vector<std::string> smaller(2048);
        Spare::keep(smaller);
        EXPECT_EQ(smaller.capacity(), 2048u);
        EXPECT_GE(Spare::take(3000).capacity(), 4096u);
        EXPECT_EQ(Spare::take(3000).capacity(), 0u);
    });
}

TEST(ThreadSpareVector, ThreadsKeepTheirOwn)
{
    onFreshThread([] {
        std::vector<std::string> gone(4096);
        Spare::keep(gone);
        onFreshThread([] { EXPECT_EQ(Spare::take(10).capacity(), 0u); });
        EXPECT_GE(Spare::take(10).capacity(), 4096u);
    });
}

}  // namespace
}  // namespace velora
