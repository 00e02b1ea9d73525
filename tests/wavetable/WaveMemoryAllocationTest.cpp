#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/FifoPlacement.hpp"
#include "wavetable/PageAllocator.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"
#include "wavetable/WavetableIR.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velora;

namespace {

constexpr uint32_t kBase = 0x10000;

class WaveMemoryAllocationTest : public ::testing::Test {
protected:
    void useKind(AwgDeviceType kind)
    {
        constants = getDeviceConstants(kind);
        front = std::make_unique<WavetableFront>(constants, kBase, 0, "");
        names.clear();
    }

    // A one-channel wave of the given bytes (2 bytes per sample).
    void addWave(uint32_t bytes, int32_t index = -1)
    {
        auto wave = front->addGeneratedWaveform(Signal(std::vector<double>(bytes / 2, 0.5), 1), "rect",
                                                {Value(static_cast<int32_t>(names.size()))});
        names.push_back(wave->name);
        indices.push_back(index);
    }

    // The planning table with every added wave used, in the order added.
    WavetableIR& table()
    {
        made = std::make_unique<WavetableIR>(*front, constants, kBase, 0, "", std::weak_ptr<CancelCallback>{});
        WavetableIR::WaveList used;
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto wave = made->getWaveform(names[i]);
            wave->load = true;
            wave->waveIndex = indices[i];
            used.push_back(wave);
        }
        made->setUsedWaveforms(used);
        return *made;
    }

    std::shared_ptr<WaveformIR> wave(std::size_t i) const { return made->getWaveform(names[i]); }
    uint32_t address(std::size_t i) const { return wave(i)->globalAddress; }

    DeviceConstants constants = getDeviceConstants(AwgDeviceType::MELKA);
    std::unique_ptr<WavetableFront> front = std::make_unique<WavetableFront>(constants, kBase, 0, "");
    std::unique_ptr<WavetableIR> made;
    std::vector<std::string> names;
    std::vector<int32_t> indices;
};

}  // namespace

TEST(PageAllocator, ReservesTheFirstPagesOfAnAddressOnARing)
{
    PageAllocator two(8192, 4096, 2);
    EXPECT_EQ(two.tryAllocate(0, 0), 0u);
    EXPECT_EQ(two.tryAllocate(0, 5000), 5000u);
    EXPECT_EQ(two.getFreePages(), 0u);
    EXPECT_TRUE(two.pageHolds(1, 4096));
    EXPECT_EQ(two.tryAllocate(8192, 10), 0u);  // page 0 again, taken

    PageAllocator onePageAtATime(8192, 4096, 1);
    EXPECT_EQ(onePageAtATime.tryAllocate(0, 5000), 4096u);
    EXPECT_EQ(onePageAtATime.getFreePages(), 1u);
    // Bytes that would run past the end of the memory do not wrap.
    EXPECT_EQ(onePageAtATime.tryAllocate(8192 + 8000, 300), 0u);
    EXPECT_EQ(onePageAtATime.tryAllocate(8192 + 4200, 300), 300u);
    EXPECT_TRUE(onePageAtATime.pageHolds(1, 8192 + 4096));
}

TEST_F(WaveMemoryAllocationTest, LinearPlacementBehindTheWaveTable)
{
    addWave(64, 2);
    addWave(64, 0);
    addWave(64, 1);
    table().allocate(false, false);
    // By wave index: the second wave first.
    EXPECT_EQ(address(1), kBase + 4096);
    EXPECT_EQ(address(2), kBase + 4160);
    EXPECT_EQ(address(0), kBase + 4224);
    EXPECT_EQ(made->getStartAddress(), kBase + 4096);
    EXPECT_EQ(made->getEndAddress(), kBase + 4288);
    EXPECT_EQ(wave(1)->alignment, 4096);
    EXPECT_EQ(wave(2)->alignment, 64);
    EXPECT_EQ(wave(0)->alignment, 64);
    // Pages are reserved in list order: the first wave in the list takes the
    // page that all three share, so the others find it taken.
    EXPECT_TRUE(wave(0)->resident);
    EXPECT_FALSE(wave(1)->resident);
    EXPECT_FALSE(wave(2)->resident);
}

TEST_F(WaveMemoryAllocationTest, MappedPlacementHasNoTableAndKeepsListOrder)
{
    useKind(AwgDeviceType::LUNDEA);
    addWave(64, 2);
    addWave(64, 0);
    addWave(64, 1);
    table().allocate(false, true);
    EXPECT_EQ(address(0), kBase);
    EXPECT_EQ(address(1), kBase + 64);
    EXPECT_EQ(address(2), kBase + 128);
    EXPECT_EQ(made->getStartAddress(), kBase);
    EXPECT_EQ(made->getEndAddress(), kBase + 192);
}

TEST_F(WaveMemoryAllocationTest, WavesMoveToAPageBoundaryWhenTheyWouldCrossIt)
{
    useKind(AwgDeviceType::LUNDEA);
    struct Case {
        uint32_t first;
        uint32_t second;
        uint32_t secondOffset;
        int32_t secondAlignment;
    };
    const std::vector<Case> cases = {
        {5056, 64, 8192, 4096},  // behind a wave larger than a page
        {4032, 128, 4096, 4096},  // would cross the page end
        {4032, 64, 4032, 64},    // ends right at it
        {50, 64, 64, 64},        // 50 bytes take 64 (the device's minimum length)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 1000 + c.second);
        useKind(AwgDeviceType::LUNDEA);
        addWave(c.first);
        addWave(c.second);
        table().allocate(false, true);
        EXPECT_EQ(address(1) - kBase, c.secondOffset);
        EXPECT_EQ(wave(1)->alignment, c.secondAlignment);
    }
}

TEST_F(WaveMemoryAllocationTest, NoUsedWavesStillReserveTheWaveTableWhenUnmapped)
{
    table().allocate(false, false);
    EXPECT_EQ(made->getStartAddress(), kBase + 4096);
    EXPECT_EQ(made->getEndAddress(), kBase + 4096);
    table().allocate(false, true);
    EXPECT_EQ(made->getStartAddress(), kBase);
    EXPECT_EQ(made->getEndAddress(), kBase);
}

TEST_F(WaveMemoryAllocationTest, AUsedWaveNotMarkedForLoadIsRefused)
{
    addWave(64, 0);
    auto& planning = table();
    wave(0)->load = false;
    try {
        planning.allocate(false, false);
        FAIL();
    } catch (const WavetableException& e) {
        EXPECT_EQ(std::string(e.what()), ErrorMessages::format(247, names[0]));
    }
}

TEST_F(WaveMemoryAllocationTest, PageTablePlacementFixedWavesFirstThenPackedBehindThem)
{
    useKind(AwgDeviceType::VESKA);
    addWave(64);
    addWave(64);
    addWave(64);
    addWave(64);
    auto& planning = table();
    for (std::size_t i = 0; i < 4; ++i) {
        wave(i)->allocationSize = 64;
    }
    wave(1)->fixedAllocation = true;
    wave(2)->fixedAllocation = true;
    wave(3)->allocationSize = 0;
    wave(3)->globalAddress = 0x1234;
    wave(3)->resident = true;

    planning.allocate(true, true);

    // No page holds the first fixed wave's address yet: it reserves one.
    EXPECT_EQ(address(1), kBase);
    EXPECT_TRUE(wave(1)->resident);
    EXPECT_EQ(address(2), kBase + 64);
    EXPECT_FALSE(wave(2)->resident);
    EXPECT_EQ(address(0), kBase + 128);
    EXPECT_FALSE(wave(0)->resident);
    // Without an allocation size a wave keeps its place and takes no block.
    EXPECT_EQ(address(3), 0x1234u);
    EXPECT_TRUE(wave(3)->resident);
    EXPECT_EQ(made->getEndAddress(), kBase + 192);
}

TEST_F(WaveMemoryAllocationTest, PageTablePlacementWithoutFreePagesStillPlacesUnreserved)
{
    useKind(AwgDeviceType::VESKA);
    // 128 waves of two pages each fill the 256 pages of the memory.
    const uint32_t twoPages = 8192;
    for (int i = 0; i < 129; ++i) {
        addWave(64);
    }
    auto& planning = table();
    for (std::size_t i = 0; i < 129; ++i) {
        wave(i)->allocationSize = twoPages;
    }
    planning.allocate(true, true);
    for (std::size_t i = 0; i < 128; ++i) {
        ASSERT_TRUE(wave(i)->resident) << i;
    }
    EXPECT_FALSE(wave(128)->resident);
    EXPECT_EQ(address(128), kBase + 128 * twoPages);
    EXPECT_EQ(made->getEndAddress(), kBase + 129 * twoPages);
}

TEST(FifoPlacement, AStreamedBlockThatFitsOnlyAtTheTopOfTheAddressRangeIsFound)
{
    // MELKA: 32 pages of 4096 bytes, a block's first 2 pages checked.
    const DeviceConstants constants = getDeviceConstants(AwgDeviceType::MELKA);
    const uint32_t page = constants.pageSize;
    FifoPlacement placement(constants, 0);
    // Fixed waves hold pages 0 to 30. A block on page 31 would also use page
    // 0, except the topmost one, whose second page lies past the range.
    for (uint32_t first = 0; first < 30; first += 2) {
        placement.markFixed({first * page, (first + 2) * page, true});
    }
    placement.markFixed({30 * page, 31 * page, true});

    const auto block = placement.placeStreamed(100);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->start, 0xFFFFF000u);
    EXPECT_FALSE(placement.placeStreamed(100).has_value());
}
