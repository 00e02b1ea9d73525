#include "support/PositionIndex.hpp"

#include "support/CancelScope.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velora {
namespace {

// A list with the hash of each entry chosen by the test, so that entries
// collide where the test wants them to.
struct Entry {
    std::string key;
    uint64_t hash;
};

uint64_t hashOf(uint32_t high, uint32_t low = 0)
{
    return (uint64_t{high} << 32) | low;
}

using Found = std::optional<uint32_t>;
constexpr Found kNone = std::nullopt;

// The position again when the entry there holds the key.
auto holding(const std::vector<Entry>& list, const std::string& key)
{
    return [&list, &key](uint32_t position) { return list[position].key == key ? Found(position) : kNone; };
}

template <class Storage>
Found enter(PositionIndex<Storage>& index, const std::vector<Entry>& list, std::size_t position)
{
    return index.enterFirst(list[position].hash, static_cast<uint32_t>(position), holding(list, list[position].key));
}

template <class Storage>
Found find(const PositionIndex<Storage>& index, const std::vector<Entry>& list, const Entry& wanted)
{
    return index.find(wanted.hash, holding(list, wanted.key));
}

TEST(PositionIndex, CollidingKeysAreToldApartAndTheFirstEntryOfAKeyWins)
{
    // The first table has 16 slots: high halves 15 and 31 both start at the
    // last slot, so their probes wrap to the first; the low half is not kept.
    const std::vector<Entry> list = {
        {"a", hashOf(15)},    {"b", hashOf(15)},     {"c", hashOf(31)},     {"a", hashOf(15)},
        {"d", hashOf(15, 7)}, {"e", hashOf(0)},      {"b", hashOf(15)},     {"f", hashOf(31, 1)},
    };
    const std::vector<Found> entered = {kNone, kNone, kNone, 0, kNone, kNone, 1, kNone};
    PositionIndex<> index;
    for (std::size_t position = 0; position < list.size(); ++position) {
        EXPECT_EQ(enter(index, list, position), entered[position]) << position;
    }
    struct Case {
        Entry wanted;
        Found position;
    };
    const Case cases[] = {
        {{"a", hashOf(15)}, 0},        {{"b", hashOf(15)}, 1},     {{"c", hashOf(31)}, 2},
        {{"d", hashOf(15, 9)}, 4},     {{"e", hashOf(0)}, 5},      {{"f", hashOf(31)}, 7},
        // The right key under another hash, and a missing key among colliders.
        {{"a", hashOf(31)}, kNone},    {{"g", hashOf(15)}, kNone}, {{"g", hashOf(1)}, kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find(index, list, c.wanted), c.position) << c.wanted.key << " " << (c.wanted.hash >> 32);
    }
    EXPECT_EQ(find(PositionIndex<>(), list, list[0]), kNone);
}

TEST(PositionIndex, GrowingPlacesEveryEntryAgainAndKeepsTheTableAtMostHalfFull)
{
    // Keys in runs that share a hash, each key entered twice.
    std::vector<Entry> list;
    for (uint32_t k = 0; k < 3000; ++k) {
        list.push_back({"k" + std::to_string(k), hashOf((k / 5) * 0x9e3779b9u)});
        list.push_back(list.back());
    }
    PositionIndex<> index;
    std::size_t slots = 0;
    for (std::size_t position = 0; position < list.size(); ++position) {
        const Found earlier = enter(index, list, position);
        ASSERT_EQ(earlier, position % 2 == 0 ? kNone : Found(position - 1)) << position;
        const std::size_t keys = position / 2 + 1;
        ASSERT_GE(index.slotCount(), keys * 2);
        if (index.slotCount() != slots) {
            slots = index.slotCount();
            for (std::size_t k = 0; k < keys; ++k) {
                ASSERT_EQ(find(index, list, list[k * 2]), k * 2) << "after growing to " << slots;
            }
        }
    }
    EXPECT_EQ(find(index, list, Entry{"k3000", list[0].hash}), kNone);

    // A cleared index starts again from the first table, not from the room
    // its entries took.
    index.clear();
    EXPECT_EQ(find(index, list, list[0]), kNone);
    EXPECT_EQ(enter(index, list, 1), kNone);
    EXPECT_EQ(find(index, list, list[0]), 1u);
    EXPECT_EQ(index.slotCount(), 16u);
}

TEST(PositionIndex, ReservedRoomKeepsWhatIsEnteredAndTakesTheRestWithoutGrowing)
{
    std::vector<Entry> list;
    for (uint32_t k = 0; k < 1000; ++k) {
        list.push_back({"k" + std::to_string(k), hashOf(k % 40)});
    }
    PositionIndex<> index;
    for (std::size_t position = 0; position < 10; ++position) {
        enter(index, list, position);
    }
    index.reserve(list.size());
    const std::size_t reserved = index.slotCount();
    for (std::size_t position = 10; position < list.size(); ++position) {
        enter(index, list, position);
    }
    EXPECT_EQ(index.slotCount(), reserved);
    for (std::size_t position = 0; position < list.size(); ++position) {
        ASSERT_EQ(find(index, list, list[position]), position);
    }
}

// Storage that hands out one prepared block and records what comes back.
struct KeptSlots {
    using Items = PositionIndex<>::Slots;
    static inline Items prepared;
    static inline const uint64_t* keptData = nullptr;
    static Items take(std::size_t count)
    {
        Items items;
        if (prepared.capacity() >= count) {
            items.swap(prepared);
        }
        return items;
    }
    static void keep(Items& items) { keptData = items.data(); }
};

TEST(PositionIndex, TheTableComesFromItsStorageAndGoesBackToIt)
{
    KeptSlots::prepared.reserve(4096);
    const uint64_t* prepared = KeptSlots::prepared.data();
    std::vector<Entry> list;
    {
        PositionIndex<KeptSlots> index;
        index.reserve(1500);
        ASSERT_EQ(index.slotCount(), 4096u);
        for (uint32_t k = 0; k < 1500; ++k) {
            list.push_back({"k" + std::to_string(k), hashOf(k * 0x9e3779b9u)});
            enter(index, list, k);
        }
        EXPECT_EQ(index.slotCount(), 4096u);
        EXPECT_EQ(find(index, list, list[0]), 0u);
        EXPECT_EQ(find(index, list, list[1499]), 1499u);
    }
    EXPECT_EQ(KeptSlots::keptData, prepared);
}

// Counts its polls and asks to stop from poll `stopAt` on (never when 0).
struct CountingHook : CancelCallback {
    bool poll() override { return ++polls >= stopAt && stopAt != 0; }
    int64_t polls = 0;
    int64_t stopAt = 0;
};

// A table of millions of slots takes a good part of a second to fill and
// place again: it grows asking between pieces, and a stop leaves the index
// as it was, every entry found in the table it had.
TEST(PositionIndex, GrowingALargeTableAsksToStopAndAStopLeavesItAsItWas)
{
    std::vector<Entry> list;
    const std::size_t count = 4 * cancelPieceOf<uint64_t>();
    for (uint32_t k = 0; k < count; ++k) {
        list.push_back({"k" + std::to_string(k), hashOf(k * 0x9e3779b9u)});
    }
    const auto filled = [&list] {
        auto index = std::make_unique<PositionIndex<>>();
        for (std::size_t position = 0; position < list.size(); ++position) {
            enter(*index, list, position);
        }
        return index;
    };
    const auto everyEntryFound = [&list](const PositionIndex<>& index) {
        for (std::size_t position = 0; position < list.size(); ++position) {
            if (find(index, list, list[position]) != position) {
                return false;
            }
        }
        return true;
    };
    auto hook = std::make_shared<CountingHook>();
    const CancelScope scope(hook);

    const auto grown = filled();
    const std::size_t slots = grown->slotCount();
    hook->polls = 0;
    grown->reserve(2 * count);
    // The fresh table is filled, and the old one's slots placed again, a
    // piece at a time.
    EXPECT_GE(hook->polls, static_cast<int64_t>((2 * slots + slots) / cancelPieceOf<uint64_t>()) - 2);
    EXPECT_EQ(grown->slotCount(), 2 * slots);
    EXPECT_TRUE(everyEntryFound(*grown));

    for (const int64_t stopAt : {int64_t{1}, hook->polls}) {
        SCOPED_TRACE(stopAt);
        const auto stopped = filled();
        hook->polls = 0;
        hook->stopAt = stopAt;
        EXPECT_THROW(stopped->reserve(2 * count), CompileCancelled);
        hook->stopAt = 0;
        EXPECT_EQ(stopped->slotCount(), slots);
        EXPECT_TRUE(everyEntryFound(*stopped));
    }
}

}  // namespace
}  // namespace velora
