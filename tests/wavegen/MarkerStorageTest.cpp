// Waves made from waves without markers hold no marker bytes; waves made from
// a mix of marked and unmarked ones read the unmarked ones' bytes as 0.

#include "WaveOperandsFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::wavegentest;

namespace {

struct StorageCase {
    const char* function;
    std::vector<int> waves;  // operands by position: 0 unmarked mono, 1 unmarked stereo
    std::vector<int32_t> numbers;
};

struct MixedCase {
    const char* function;
    std::vector<int32_t> numbers;
    Bytes expected;  // of (marked, unmarked) and the numbers
};

}  // namespace

TEST_F(WaveOperandsTest, WavesMadeFromUnmarkedWavesHoldNoMarkerBytes)
{
    const Value operands[] = {wave({0.1, 0.2, 0.3, 0.4}), wave({0.1, 0.2, 0.3, 0.4}, 2)};
    const StorageCase cases[] = {
        {"add", {0, 0}, {}},          {"multiply", {0, 0}, {}},     {"scale", {0}, {}},
        {"cut", {0}, {1, 2}},         {"flip", {1}, {}},            {"circshift", {1}, {1}},
        {"join", {0, 0}, {}},         {"join", {1, 1}, {3}},        {"interleave", {0, 0}, {}},
    };
    for (const StorageCase& c : cases) {
        std::vector<Value> args;
        for (const int w : c.waves) {
            args.push_back(operands[w]);
        }
        if (std::string(c.function) == "scale") {
            args.emplace_back(0.5);
        }
        for (const int32_t number : c.numbers) {
            args.emplace_back(number);
        }
        const Signal& out = result(c.function, args);
        SCOPED_TRACE(c.function);
        EXPECT_FALSE(out.data.empty());
        EXPECT_FALSE(out.hasMarkers());
        EXPECT_EQ(markerBytes(out), Bytes(out.data.size(), 0));
    }
    const Signal grown = generator.grow({operands[0], n(9)});
    EXPECT_EQ(grown.data.size(), 9u);
    EXPECT_FALSE(grown.hasMarkers());
    const Signal sideBySide = generator.interleaveWaves({operands[0], operands[1]});
    EXPECT_EQ(sideBySide.data.size(), 12u);
    EXPECT_FALSE(sideBySide.hasMarkers());
}

TEST_F(WaveOperandsTest, UnmarkedOperandsReadAsMarkerZeroNextToMarkedOnes)
{
    const Value marked = wave({0.1, 0.2, 0.3}, 1, {1, 2, 3});
    const Value unmarked = wave({0.1, 0.2, 0.3});
    const MixedCase cases[] = {
        {"add", {}, {1, 2, 3}},
        {"multiply", {}, {0, 0, 0}},
        {"join", {}, {1, 2, 3, 0, 0, 0}},
        // The transition's markers are the two neighbouring frames' ORed.
        {"join", {2}, {1, 2, 3, 3, 3, 0, 0, 0}},
        {"interleave", {}, {1, 0, 2, 0, 3, 0}},
    };
    for (const MixedCase& c : cases) {
        std::vector<Value> args{marked, unmarked};
        for (const int32_t number : c.numbers) {
            args.emplace_back(number);
        }
        SCOPED_TRACE(c.function + ::testing::PrintToString(c.numbers));
        EXPECT_EQ(markerBytes(result(c.function, args)), c.expected);
    }
    // The other way round a join starts without markers and gains them.
    EXPECT_EQ(markerBytes(result("join", {unmarked, marked, n(1)})), (Bytes{0, 0, 0, 1, 1, 2, 3}));
}
