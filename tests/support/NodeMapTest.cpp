/*
 * Tests NodeMapEntry, which owns an address record (a direct numeric address, or a name with an
 * index list) together with a kind and an optional value. It also tests the helpers that turn
 * angles and frequencies into phase numbers. direct and virt build one entry of each address form.
 * The tests cover equality, hashing, word size per kind, the JSON form, deep copying and exact
 * lookup by path, then degreesToPhase and frequencyToPhaseIncrement against worked values and bad
 * input.
 */
#include "support/NodeMapEntry.hpp"
#include "support/PhaseConversion.hpp"

#include <boost/json/serialize.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

namespace velora {
namespace {

// The value defaults to an empty optional, which entries treat as different from a value of 0.
NodeMapEntry direct(std::uint32_t address, std::int32_t kind, std::optional<std::int32_t> value = {})
{
    return NodeMapEntry(std::make_unique<DirectAddrNodeMapData>(address), kind, value);
}

NodeMapEntry virt(std::string name, std::vector<std::int32_t> index, std::int32_t kind,
                  std::optional<std::int32_t> value = {})
{
    return NodeMapEntry(std::make_unique<VirtAddrNodeMapData>(std::move(name), std::move(index)), kind, value);
}

TEST(NodeMapEntry, Equality)
{
    EXPECT_EQ(direct(0x40, 0), direct(0x40, 0));
    EXPECT_EQ(virt("osc_freq", {0, 1}, 1, 5), virt("osc_freq", {0, 1}, 1, 5));

    // A present value differs from an absent one, and index lists compare element by element in
    // order.
    EXPECT_FALSE(direct(0x40, 0, 3) == direct(0x40, 0));
    EXPECT_FALSE(direct(0x40, 0, 3) == direct(0x40, 0, 4));
    EXPECT_FALSE(direct(0x40, 0) == direct(0x41, 0));
    EXPECT_FALSE(direct(0x40, 0) == direct(0x40, 2));
    EXPECT_FALSE(virt("a", {0, 1}, 0) == virt("a", {0}, 0));
    EXPECT_FALSE(virt("a", {0, 1}, 0) == virt("a", {1, 0}, 0));
    EXPECT_FALSE(virt("a", {}, 0) == virt("b", {}, 0));
    // Different address forms never compare equal, even on empty fields.
    EXPECT_FALSE(direct(0, 0) == virt("", {}, 0));
    EXPECT_FALSE(virt("", {}, 0) == direct(0, 0));
}

TEST(NodeMapEntry, SizeAndJsonByKind)
{
    const struct {
        std::int32_t kind;
        std::uint32_t size;
    } cases[] = {{0, 1}, {1, 2}, {2, 1}, {3, 2}, {4, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(direct(0x1234, c.kind).sizeInWords(), c.size);
        // The JSON holds the address, 0x1234 = 4660, and the size, but neither the kind nor the
        // value 9.
        EXPECT_EQ(boost::json::serialize(direct(0x1234, c.kind, 9).toJson()),
                  "{\"directAddress\":4660,\"size\":" + std::to_string(c.size) + "}");
    }
    EXPECT_EQ(boost::json::serialize(virt("sine_phase", {2, -1}, 0).toJson()),
              "{\"name\":\"sine_phase\",\"index\":[2,-1],\"size\":1}");
    // The largest 32-bit address is written unsigned.
    EXPECT_EQ(boost::json::serialize(direct(0xFFFFFFFFu, 0).toJson()), "{\"directAddress\":4294967295,\"size\":1}");
}

TEST(NodeMapEntry, ValueOrZero)
{
    EXPECT_EQ(direct(1, 0).valueOrZero(), 0);
    EXPECT_EQ(direct(1, 0, -7).valueOrZero(), -7);
}

TEST(NodeMapEntry, HashFollowsEquality)
{
    std::unordered_set<NodeMapEntry> set;
    set.insert(virt("osc", {0, 1}, 1));
    set.insert(virt("osc", {0, 1}, 1));
    // Value 0 is kept apart from no value, so the set ends with two virtual entries and one direct
    // entry.
    set.insert(virt("osc", {0, 1}, 1, 0));
    set.insert(direct(7, 0));
    set.insert(direct(7, 0));
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(direct(7, 0).hash(), direct(7, 2).hash());  // kinds of equal size hash alike
    // Kind 1 takes two words where kind 0 takes one, and these hashes differ.
    EXPECT_NE(direct(7, 0).hash(), direct(7, 1).hash());
}

TEST(NodeMapEntry, CopiesOwnTheirData)
{
    NodeMapEntry original = virt("osc", {0}, 1, 2);
    NodeMapEntry copy = original;
    // Changing the original's index through its owned data leaves the copy as it was, so copying
    // cloned the data instead of sharing it.
    static_cast<VirtAddrNodeMapData&>(*original.data).index.push_back(5);
    EXPECT_FALSE(copy == original);
    EXPECT_EQ(static_cast<VirtAddrNodeMapData&>(*copy.data).index, std::vector<std::int32_t>{0});
    // An entry without address data is refused.
    EXPECT_THROW(NodeMapEntry(nullptr, 0), std::invalid_argument);
}

TEST(FindNodeMapEntry, ExactLookupReturnsACopy)
{
    NodeMap map;
    map.emplace("sines/0/phaseshift", virt("sine_phase", {0}, 0, 4));
    map.emplace("oscs/1/freq", direct(0x80, 1));

    const auto found = findNodeMapEntry(map, "sines/0/phaseshift");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, map.at("sines/0/phaseshift"));
    // The returned entry equals the stored one but owns its own data.
    EXPECT_NE(found->data.get(), map.at("sines/0/phaseshift").data.get());

    // Lookup needs the whole path, with case kept; a prefix finds nothing, and so does an empty
    // map.
    EXPECT_FALSE(findNodeMapEntry(map, "SINES/0/PHASESHIFT"));
    EXPECT_FALSE(findNodeMapEntry(map, "sines/0"));
    EXPECT_FALSE(findNodeMapEntry(NodeMap{}, ""));
}

TEST(DegreesToPhase, KeepsTheLowBitsOfTheRoundedProduct)
{
    // A quarter turn, 90 degrees, is 0x200000, so a full turn is 2^23. 270 degrees gives 0x600000,
    // which reads back as -0x200000, as if the low 23 bits were kept as a signed number.
    const struct {
        float degrees;
        std::int32_t phase;
    } table[] = {
        {0.0f, 0},
        {90.0f, 0x200000},
        {180.0f, 0x400000},
        {-180.0f, -4194304},
        {270.0f, -2097152},
        {360.0f, 0},
        {-270.0f, 0x200000},
        {-90.0f, -0x200000},
        {45.0f, 0x100000},
        {-360.0f, 0},
        {450.0f, 0x200000},
        // Only exactly +180 degrees keeps bit 22 positive; 540 degrees sign-extends.
        {540.0f, -4194304},
        // The product is rounded once, not the angle first reduced.
        {720.5f, 11652},
        // Products beyond 32 bits keep their low bits.
        {92160.0f + 90.0f, 0x200000},
        {-3600090.0f, -0x200000},
        {1e9f, -0x200000},
        // 0x100400000: its low 32 bits are exactly +180 degrees.
        {184500.0f, 0x400000},
        // Beyond 64 bits, or infinite, the product is a multiple of 2^32.
        {1e30f, 0},
        {-1e30f, 0},
        {3.4e38f, 0},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(degreesToPhase(c.degrees), c.phase);
    }
}

TEST(DegreesToPhase, RejectsNonFiniteAngles)
{
    EXPECT_THROW(degreesToPhase(std::numeric_limits<float>::infinity()), std::invalid_argument);
    // Non-finite angles throw, while huge finite ones such as 1e30 give 0.
    EXPECT_THROW(degreesToPhase(std::numeric_limits<float>::quiet_NaN()), std::invalid_argument);
}

TEST(FrequencyToPhaseIncrement, ScalesByTwoToThe48)
{
    // 1e6 / 2e9 × 2^48 is 140737488355.33, which comes out as 140737488355; half the clock gives
    // exactly 2^47.
    EXPECT_EQ(frequencyToPhaseIncrement(1e6, 2e9), 140737488355);
    EXPECT_EQ(frequencyToPhaseIncrement(-1e6, 2e9), -140737488355);
    EXPECT_EQ(frequencyToPhaseIncrement(0.0, 2e9), 0);
    EXPECT_EQ(frequencyToPhaseIncrement(1e9, 2e9), 140737488355328);
}

TEST(FrequencyToPhaseIncrement, RejectsWhatCannotConvert)
{
    const double inf = std::numeric_limits<double>::infinity();
    // A zero, negative-zero or infinite clock and a NaN frequency are invalid. A ratio whose
    // scaled value leaves the 64-bit range, such as 1e15 × 2^48, overflows.
    EXPECT_THROW(frequencyToPhaseIncrement(1e6, 0.0), std::invalid_argument);
    EXPECT_THROW(frequencyToPhaseIncrement(1e6, -0.0), std::invalid_argument);
    EXPECT_THROW(frequencyToPhaseIncrement(1e6, inf), std::invalid_argument);
    EXPECT_THROW(frequencyToPhaseIncrement(std::nan(""), 2e9), std::invalid_argument);
    EXPECT_THROW(frequencyToPhaseIncrement(1e6, 1e-9), std::overflow_error);
    EXPECT_THROW(frequencyToPhaseIncrement(-1e300, 1.0), std::overflow_error);
}

}  // namespace
}  // namespace velora
