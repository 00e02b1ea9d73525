/*
 * Tests the planning copy of a wavetable, built either from a front table or from a list of
 * records. The fixture fills a front with waves and builds the copy over it. Each test then runs
 * the planning steps in the order a caller uses them: choose the used waves with setUsedWaveforms,
 * then assign indices, align sizes, size allocations and visit the waves. The checks read the
 * copy's own WaveformIR objects, which are looked up by name, and not the front's waves.
 */
#include "support/CancelCallback.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora;

namespace {

class WavetableIRTest : public ::testing::Test {
protected:
    DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    // Declared after constants so that it is built from them, because members initialize in
    // declaration order. A test that changes constants later must build its own front, as
    // TooManyUsedWavesExceedTheTable does.
    WavetableFront front{constants, 0, 0, ""};

    // Adds a generated wave whose samples x channels values are all 0.5, under the function "rect"
    // with the sample count as its only argument.
    std::shared_ptr<WaveformFront> generated(std::size_t samples, unsigned channels = 1)
    {
        return front.addGeneratedWaveform(Signal(std::vector<double>(samples * channels, 0.5), channels), "rect",
                                          {Value(static_cast<int32_t>(samples))});
    }

    // Builds a copy over the fixture's front that starts at address 0x100, with an empty path and
    // no cancel callback. The front is passed as an lvalue, so its samples stay in place, unlike
    // in TakingTheFrontOverMovesSamples.
    WavetableIR planning() { return WavetableIR(front, constants, 0x100, 0, "", {}); }

    // Collects the wave indices in used-list order, so the expected vectors read as the order
    // given to setUsedWaveforms followed by any appended fillers.
    static std::vector<int32_t> indices(const WavetableIR& table)
    {
        std::vector<int32_t> result;
        for (const auto& wave : table.getUsedWaveforms()) {
            result.push_back(wave->waveIndex);
        }
        return result;
    }
};

}  // namespace

TEST_F(WavetableIRTest, CopiesFrontWavesAndCounters)
{
    // Set before the copy is built so that the copy takes over this line; the filler name checked
    // below carries the 9.
    front.setLineNumber(9);
    const auto a = generated(40);
    const auto b = front.newFileWaveform("b", "b.csv", Waveform::eCSV);
    // Wave b gets index 7 on the front and is never put in the used list, yet the index stays
    // taken in the copy.
    front.assignWaveIndex(b, 7);

    WavetableIR table = planning();
    EXPECT_EQ(table.getStartAddress(), 0x100u);
    // No wave has been placed yet, so the end address still equals the start.
    EXPECT_EQ(table.getEndAddress(), 0x100u);
    const auto copy = table.getWaveform(a->name);
    ASSERT_NE(copy, nullptr);
    // The object is different but the samples are equal, so the copy holds its own wave objects.
    EXPECT_NE(copy.get(), static_cast<Waveform*>(a.get()));
    EXPECT_EQ(copy->signal.data, a->signal.data);
    // Both front waves are carried over, used or not.
    EXPECT_EQ(std::distance(table.begin(), table.end()), 2);
    EXPECT_TRUE(table.getUsedWaveforms().empty());

    // Wave 7 keeps its index even though no used wave has it; the next
    // generated name continues the front table's counter and line.
    table.setUsedWaveforms({copy});
    // The copy has no index, so it takes the lowest free one, 0. Indices 1 to 6 below the taken 7
    // then get one filler each, which gives 1 + 6 = 7 used entries.
    table.assignWaveIndexImplicit();
    EXPECT_EQ(copy->waveIndex, 0);
    ASSERT_EQ(table.getUsedWaveforms().size(), 7u);
    EXPECT_EQ(table.getUsedWaveforms()[1]->name, "__filler_9_1");
}

// The indices follow the order of the used list and not the order of creation: c, made last, gets
// 0. There are no gaps, so no filler is appended.
TEST_F(WavetableIRTest, ImplicitIndicesFollowListOrderWithoutFillers)
{
    const auto a = generated(32);
    const auto b = generated(32);
    const auto c = generated(32);
    WavetableIR table = planning();
    table.setUsedWaveforms({table.getWaveform(c->name), table.getWaveform(a->name), table.getWaveform(b->name)});
    table.assignWaveIndexImplicit();
    EXPECT_EQ(indices(table), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(WavetableIRTest, GapsBelowTheHighestIndexGetFillers)
{
    const auto x = generated(32);
    const auto y = generated(32);
    const auto a = generated(32);
    const auto b = generated(32);
    // Fixed indices 0 and 5 leave gaps that the implicit assignment must fill around.
    front.assignWaveIndex(x, 0);
    front.assignWaveIndex(y, 5);
    front.setLineNumber(4);
    WavetableIR table = planning();
    table.setUsedWaveforms({table.getWaveform(x->name), table.getWaveform(a->name), table.getWaveform(y->name),
                            table.getWaveform(b->name)});
    table.assignWaveIndexImplicit();

    // x keeps 0 and a takes the free 1. y keeps 5 and b takes 2. The gaps 3 and 4 below the
    // highest index then get fillers, appended after the given waves.
    EXPECT_EQ(indices(table), (std::vector<int32_t>{0, 1, 5, 2, 3, 4}));
    const auto& used = table.getUsedWaveforms();
    EXPECT_EQ(used[4]->name, "__filler_4_4");
    EXPECT_EQ(used[5]->name, "__filler_4_5");
    // Fillers are loaded and reserve-only with no sample data, but they still have a length of 32
    // and one channel.
    for (const auto* filler : {used[4].get(), used[5].get()}) {
        EXPECT_TRUE(filler->load);
        EXPECT_EQ(filler->genFunc, "filler");
        EXPECT_TRUE(filler->signal.reserveOnly);
        EXPECT_TRUE(filler->signal.data.empty());
        EXPECT_EQ(filler->signal.length, 32u);
        EXPECT_EQ(filler->signal.channels, 1);
        // Fillers are registered in the copy's own manager, so a lookup by name returns the very
        // object in the used list.
        EXPECT_EQ(table.getWaveform(filler->name).get(), filler);
    }
}

TEST_F(WavetableIRTest, TooManyUsedWavesExceedTheTable)
{
    // Changes only the fixture's copy of the constants. The fixture's front was already built, so
    // a separate small front is made from the changed constants.
    constants.maxWaveforms = 2;
    WavetableFront small(constants, 0, 0, "");
    for (int i = 0; i < 3; ++i) {
        small.addGeneratedWaveform(Signal(std::vector<double>(32, 0.0), 1u), "rect", {Value(int32_t{i})});
    }
    WavetableIR table(small, constants, 0, 0, "", {});
    // All three waves go into the used list, one more than maxWaveforms allows.
    table.setUsedWaveforms({table.begin(), table.end()});
    try {
        table.assignWaveIndexImplicit();
        // Reached only if the assignment did not throw.
        FAIL() << "no exception";
    } catch (const WavetableException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::text(251));
    }
}

// A 100-sample wave is padded to 112 and a 40-sample one to 48, the next multiples of 16. The
// minimum wave length overrides the rounding when it is larger.
TEST_F(WavetableIRTest, AlignmentRoundsUpToGranularityAndWaveMinimum)
{
    const auto a = generated(100);
    const auto b = generated(100);
    const auto c = generated(64, 2);
    const auto empty = front.newGeneratedWaveform("e");
    WavetableIR table = planning();
    auto ia = table.getWaveform(a->name);
    auto ib = table.getWaveform(b->name);
    auto ic = table.getWaveform(c->name);
    auto ie = table.getWaveform(empty->name);
    ib->minLengthSamples = 128;
    table.setUsedWaveforms({ia, ib, ic, ie});
    table.alignWaveformSizes();

    // The added samples are zeros after the original 0.5 values, and no markers are added.
    EXPECT_EQ(ia->signal.length, 112u);
    EXPECT_EQ(ia->signal.data.size(), 112u);
    EXPECT_EQ(ia->signal.data[99], 0.5);
    EXPECT_EQ(ia->signal.data[100], 0.0);
    EXPECT_FALSE(ia->signal.hasMarkers());
    EXPECT_EQ(ib->signal.length, 128u);
    // 64 two-channel samples stay at 64, and their data holds 128 interleaved values.
    EXPECT_EQ(ic->signal.length, 64u);
    EXPECT_EQ(ic->signal.data.size(), 128u);
    // A wave with no samples stays at length 0 and is not raised to the granularity.
    EXPECT_EQ(ie->signal.length, 0u);
}

TEST_F(WavetableIRTest, AlignmentOfReserveOnlyWavesChangesOnlyTheLength)
{
    // 40 reserve-only samples: only the length is rounded, to 48, and no data or marker storage is
    // created.
    const auto w = front.addGeneratedWaveform(Signal(std::size_t{40}, {0, 0}, ReserveOnly{}), "placeholder", {});
    WavetableIR table = planning();
    auto iw = table.getWaveform(w->name);
    table.setUsedWaveforms({iw});
    table.alignWaveformSizes();
    EXPECT_EQ(iw->signal.length, 48u);
    EXPECT_TRUE(iw->signal.data.empty());
    EXPECT_TRUE(iw->signal.marker.empty());
}

TEST_F(WavetableIRTest, AllocationSizesNeedLoadedWaves)
{
    // 112 samples is already aligned, while 100 samples is not, so wave b shows whether the
    // allocation size counts the aligned length.
    const auto a = generated(112);
    const auto b = generated(100, 2);
    const auto unloaded = generated(32);
    WavetableIR table = planning();
    auto ia = table.getWaveform(a->name);
    auto ib = table.getWaveform(b->name);
    ia->load = true;
    ib->load = true;
    table.setUsedWaveforms({ia, ib});
    table.assignWaveformAllocationSizes();
    EXPECT_EQ(ia->allocationSize, 256u);  // 224 bytes in 64-byte units
    // Wave b has 100 samples, yet the size counts 112, so the allocation takes the rounded length.
    EXPECT_EQ(ib->allocationSize, 448u);  // 2 x 112 x 2 = 448

    // generated leaves load unset, so this wave reaches allocation unloaded and the step throws
    // message 247 with its name.
    table.setUsedWaveforms({table.getWaveform(unloaded->name)});
    try {
        table.assignWaveformAllocationSizes();
        FAIL() << "no exception";
    } catch (const WavetableException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::format(247, unloaded->name));
    }
}

TEST_F(WavetableIRTest, CancelledAllocationSkipsTheRemainingWaves)
{
    struct Cancel : CancelCallback {
        // Reports a stop on every poll.
        bool poll() override { return true; }
    };
    const auto unloaded = generated(32);
    auto cancel = std::make_shared<Cancel>();
    // The copy keeps the callback only weakly, so the shared_ptr held in cancel must outlive the
    // calls.
    WavetableIR table(front, constants, 0, 0, "", cancel);
    auto wave = table.getWaveform(unloaded->name);
    table.setUsedWaveforms({wave});
    // The stop is seen before the unloaded wave is handled, so its error never comes up and its
    // size stays 0.
    EXPECT_NO_THROW(table.assignWaveformAllocationSizes());
    EXPECT_EQ(wave->allocationSize, 0u);
}

TEST_F(WavetableIRTest, ForEachOrdersStablyWithoutReorderingTheList)
{
    const auto a = generated(32);
    const auto b = generated(32);
    const auto c = generated(32);
    WavetableIR table = planning();
    auto ia = table.getWaveform(a->name);
    auto ib = table.getWaveform(b->name);
    auto ic = table.getWaveform(c->name);
    ia->waveIndex = 2;
    ib->waveIndex = 1;
    ic->waveIndex = 1;
    ia->globalAddress = 0x80000000;  // unsigned order: the highest address
    ib->globalAddress = 0x40;
    ic->globalAddress = 0x0;
    table.setUsedWaveforms({ia, ib, ic});

    auto visit = [&](int32_t order) {
        std::vector<std::string> names;
        table.forEachWaveform([&](std::shared_ptr<WaveformIR>& w) { names.push_back(w->name); }, order);
        return names;
    };
    // By index, the tied b and c keep their used-list order and a comes last with index 2.
    EXPECT_EQ(visit(WavetableIR::kByIndex), (std::vector<std::string>{ib->name, ic->name, ia->name}));
    // By address the comparison is unsigned, so 0x80000000 sorts after 0x40.
    EXPECT_EQ(visit(WavetableIR::kByAddress), (std::vector<std::string>{ic->name, ib->name, ia->name}));
    // Order 0 visits in used-list order, and no visit order rearranges the list itself.
    EXPECT_EQ(visit(0), (std::vector<std::string>{ia->name, ib->name, ic->name}));
    EXPECT_EQ(table.getUsedWaveforms()[0], ia);
}

TEST_F(WavetableIRTest, TakingTheFrontOverMovesSamples)
{
    const auto a = generated(1024);
    const double* samples = a->signal.data.data();
    // Moving the front in hands its sample buffers to the copy: the buffer pointer is the same and
    // the front wave's data is empty.
    WavetableIR table(std::move(front), constants, 0, 0, "", {});
    EXPECT_EQ(table.getWaveform(a->name)->signal.data.data(), samples);
    EXPECT_TRUE(a->signal.data.empty());
}

// A copy built from a list of records keeps those same records and looks them up by name. w keeps
// index 1 although it is unused, and v takes the free 0. There is no gap below 1, so no filler is
// appended.
TEST_F(WavetableIRTest, RebuiltFromRecordsKeepsTheirIndices)
{
    WavetableManager<WaveformIR> waves;
    auto w = std::make_shared<WaveformIR>("w", Waveform::eGEN, constants);
    w->waveIndex = 1;
    w->signal = Signal(std::vector<double>(32, 0.0), 1u);
    waves.add(w);
    auto v = std::make_shared<WaveformIR>("v", Waveform::eGEN, constants);
    v->signal = Signal(std::vector<double>(32, 0.0), 1u);
    waves.add(v);

    WavetableIR table(waves, constants, 0, 0, "", {});
    EXPECT_EQ(table.getWaveform("w"), w);
    table.setUsedWaveforms({v});
    table.assignWaveIndexImplicit();
    EXPECT_EQ(v->waveIndex, 0);
    EXPECT_EQ(table.getUsedWaveforms().size(), 1u);
}
