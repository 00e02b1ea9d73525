/*
 * Checks how a Waveform and its front-end and IR variants start, size themselves and are copied.
 * Sizes come from waveformByteSize, which rounds a length up to the device granularity and then to
 * a minimum. A copy takes a source shared pointer and a new name, carries every field over and
 * shares the File record, polling the installed cancel hook between pieces of samples. A
 * WaveformIR built from a WaveformFront resets the File parse state the two share; with
 * TakeSamples it moves the sample buffer instead of copying it.
 */
#include "image/Waveform.hpp"
#include "image/WaveformFront.hpp"
#include "image/WaveformIR.hpp"
#include "support/CancelScope.hpp"
#include "support/DeviceConstants.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace velora;

namespace {

// Kept in a function-local static so that every call returns the same object, which the tests
// compare deviceConstants against by address.
const DeviceConstants& veska()
{
    static const DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    return constants;
}

const DeviceConstants& melka()
{
    static const DeviceConstants constants = getDeviceConstants(AwgDeviceType::MELKA);
    return constants;
}

}  // namespace

TEST(Waveform, StartsUnplacedWithTheDeviceMinimumLength)
{
    const Waveform wave("w", Waveform::eCSV, melka());
    EXPECT_EQ(wave.waveIndex, -1);
    // A fresh wave built for MELKA starts with a 16-sample minimum.
    EXPECT_EQ(wave.minLengthSamples, 16);
    EXPECT_FALSE(wave.load);
    EXPECT_EQ(wave.globalAddress, 0u);
    EXPECT_EQ(wave.signal.channels, 0);
    EXPECT_FALSE(wave.isDefined());
    EXPECT_EQ(wave.deviceConstants, &melka());
}

struct ByteSizeCase {
    uint32_t channels;
    uint32_t length;
    uint32_t minLength;
    uint32_t bytes;
};

// Each expected size is the length rounded up to 16 samples, raised to the minimum, times channels
// and 2 bytes: 3 channels of 100 samples round to 112, and 112 × 3 × 2 = 672; a length of 0 gives
// 0 whatever the minimum.
TEST(Waveform, ByteSizeRoundsToGranularityAndMinimum)
{
    // VESKA: granularity 16, 16 bits per sample.
    const ByteSizeCase cases[] = {
        {1, 0, 32, 0},     {4, 0, 500, 0},  {1, 20, 32, 64},  {1, 40, 32, 96},
        {2, 40, 32, 192},  {1, 1, 0, 32},   {3, 100, 32, 672}, {1, 16, 64, 128},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(waveformByteSize(c.channels, c.length, c.minLength, veska()), c.bytes)
            << c.channels << "x" << c.length << " min " << c.minLength;
    }
    // MELKA: granularity 8.
    EXPECT_EQ(waveformByteSize(1, 17, 16, melka()), 48u);
}

TEST(Waveform, GetByteSizeUsesTheDeviceMinimumNotTheWaves)
{
    Waveform wave("w", Waveform::eGEN, veska());
    wave.signal = Signal(std::vector<double>(20, 0.0), 1u);
    wave.minLengthSamples = 1000;
    // The 20 samples round to 32 and give 32 × 2 = 64 bytes; the wave's own 1000-sample minimum
    // would give 2000.
    EXPECT_EQ(wave.getByteSize(), 64u);
    EXPECT_EQ(wave.getChannels(), 1);
}

TEST(Waveform, CopyUnderNewNameSharesTheFileRecord)
{
    auto source = std::make_shared<Waveform>("w", Waveform::eCSV, veska());
    source->fileName = std::make_shared<Waveform::File>("/waves/w.csv");
    source->waveIndex = 4;
    source->globalAddress = 0x400;
    source->signal = Signal(std::vector<double>{0.1, 0.2}, 1u);

    // The copy keeps placement and samples, and both waves point at one File record, so a change
    // to that record shows through both.
    const Waveform copy(source, "v");
    EXPECT_EQ(copy.name, "v");
    EXPECT_EQ(source->name, "w");
    EXPECT_EQ(copy.waveIndex, 4);
    EXPECT_EQ(copy.globalAddress, 0x400u);
    EXPECT_EQ(copy.signal.data, source->signal.data);
    EXPECT_EQ(copy.fileName, source->fileName);
}

// A store to one of several identities sharing a wave copies it under
// another name: every field, and the samples a piece at a time, asking to
// stop between pieces, so that a Ctrl-C does not wait for hundreds of
// megabytes of fresh pages.
TEST(Waveform, CopyUnderNewNameCopiesEveryFieldAndAsksToStopBetweenPiecesOfSamples)
{
    const std::size_t samples = 3 * kCancelPiece;
    auto longWave = std::make_shared<Waveform>("w", Waveform::eGEN, veska());
    longWave->functionArgs = "(1, 0.5)";
    longWave->genFunc = "sine";
    longWave->load = true;
    longWave->globalAddress = 0x800;
    longWave->playConfig = 5;
    longWave->waveIndex = 3;
    longWave->minLengthSamples = 48;
    longWave->allocationSize = 96;
    // Samples, markers and marker bits span three cancel pieces, so the cancelled copy below still
    // has pieces left to skip.
    longWave->signal = Signal(std::vector<double>(samples, 0.25), std::vector<uint8_t>(samples, 2), {3});
    auto reserved = std::make_shared<Waveform>("r", Waveform::eGEN, melka());
    // A second source on MELKA with a ReserveOnly signal, so the field-by-field check also covers
    // that signal kind.
    reserved->signal = Signal(64, {0, 0}, ReserveOnly{});

    for (const auto& source : {longWave, reserved}) {
        const Waveform copy(source, "v");
        EXPECT_EQ(copy.name, "v");
        EXPECT_EQ(copy.type, source->type);
        EXPECT_EQ(copy.functionArgs, source->functionArgs);
        EXPECT_EQ(copy.genFunc, source->genFunc);
        EXPECT_EQ(copy.load, source->load);
        EXPECT_EQ(copy.globalAddress, source->globalAddress);
        EXPECT_EQ(copy.playConfig, source->playConfig);
        EXPECT_EQ(copy.waveIndex, source->waveIndex);
        EXPECT_EQ(copy.minLengthSamples, source->minLengthSamples);
        EXPECT_EQ(copy.allocationSize, source->allocationSize);
        EXPECT_EQ(copy.deviceConstants, source->deviceConstants);
        EXPECT_EQ(copy.signal.data, source->signal.data);
        EXPECT_EQ(copy.signal.marker, source->signal.marker);
        EXPECT_EQ(copy.signal.markerBits, source->signal.markerBits);
        EXPECT_EQ(copy.signal.channels, source->signal.channels);
        EXPECT_EQ(copy.signal.reserveOnly, source->signal.reserveOnly);
        EXPECT_EQ(copy.signal.length, source->signal.length);
    }

    // The cancel scope is installed on a thread of its own, so the hook applies only to the copy
    // made there.
    std::thread([&longWave] {
        struct StopFromSecondPoll : CancelCallback {
            bool poll() override { return ++polls >= 2; }
            int polls = 0;
        };
        auto hook = std::make_shared<StopFromSecondPoll>();
        const CancelScope cancel(hook);
        // The hook is polled after the first piece and keeps going, then after the second and
        // stops, so the copy throws before the third piece.
        EXPECT_THROW(Waveform(longWave, "u"), CompileCancelled);
        // Asked after the first and the second piece of samples.
        EXPECT_EQ(hook->polls, 2);
    }).join();
}

TEST(Waveform, TypeTexts)
{
    EXPECT_EQ(waveformTypeToString(Waveform::eCSV), "csv");
    EXPECT_EQ(waveformTypeToString(Waveform::eRAW), "raw");
    EXPECT_EQ(waveformTypeToString(Waveform::eGEN), "gen");
    EXPECT_EQ(waveformTypeFromString("gen"), Waveform::eGEN);
    EXPECT_EQ(waveformTypeFromString("csv"), Waveform::eCSV);
    try {
        waveformTypeFromString("bin");
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        // The text is the map lookup's own, so an unknown name surfaces the library's
        // std::out_of_range unchanged.
        EXPECT_STREQ(e.what(), "invalid unordered_map<K, T> key");
    }
    EXPECT_THROW(waveformTypeToString(static_cast<Waveform::Type>(7)), std::out_of_range);
}

TEST(WaveformFront, CopyGetsFreshUseCountAndKeepsArguments)
{
    auto source = std::make_shared<WaveformFront>("w", Waveform::eGEN, veska());
    source->useCount = 5;
    source->reuseBlocked = true;
    source->duplicateName = true;
    source->argumentValues = {Value(int32_t{3}), Value(0.5)};

    // The copy counts as used once and is open to reuse again, but it keeps the duplicate-name
    // flag and the argument values.
    const WaveformFront copy(source, "v");
    EXPECT_EQ(copy.useCount, 1);
    EXPECT_FALSE(copy.reuseBlocked);
    EXPECT_TRUE(copy.duplicateName);
    EXPECT_EQ(copy.argumentValues.size(), 2u);
    EXPECT_EQ(copy.name, "v");
}

TEST(WaveformIR, ResetsTheSharedFileParseState)
{
    auto front = std::make_shared<WaveformFront>("w", Waveform::eCSV, veska());
    front->fileName = std::make_shared<Waveform::File>("/waves/w.csv");
    front->fileName->sha1 = {1, 2, 3, 4, 5};
    front->fileName->format = 2;
    front->fileName->channelsInColumns = 0;
    front->fileName->integerSamples = 0;
    front->signal = Signal(std::vector<double>{0.5, 0.25}, 2u);
    front->waveIndex = 3;

    // The IR holds the front's File record, so resetting sha1, format, channelsInColumns and
    // integerSamples here changes what the front sees too.
    const WaveformIR ir(front);
    EXPECT_EQ(ir.fileName, front->fileName);
    EXPECT_TRUE(front->fileName->sha1.empty());
    EXPECT_EQ(front->fileName->format, 0);
    EXPECT_EQ(front->fileName->channelsInColumns, 1);
    EXPECT_EQ(front->fileName->integerSamples, 1);
    EXPECT_EQ(ir.signal.data, front->signal.data);
    EXPECT_EQ(ir.waveIndex, 3);
    EXPECT_EQ(ir.alignment, 64);
    EXPECT_FALSE(ir.needsLoad || ir.fixedAllocation || ir.resident);
}

TEST(WaveformIR, TakingSamplesOverLeavesTheFrontEmpty)
{
    auto front = std::make_shared<WaveformFront>("w", Waveform::eGEN, veska());
    front->signal = Signal(std::vector<double>(1000, 0.5), 1u);
    const double* samples = front->signal.data.data();

    // The TakeSamples tag moves the buffer. The IR holds the same sample storage, while the front
    // keeps its name but is left with no samples and a length of 0.
    const WaveformIR ir(front, WaveformIR::TakeSamples{});
    EXPECT_EQ(ir.signal.data.data(), samples);
    EXPECT_EQ(ir.signal.length, 1000u);
    EXPECT_EQ(ir.name, "w");
    EXPECT_TRUE(front->signal.data.empty());
    EXPECT_EQ(front->signal.length, 0u);
    EXPECT_EQ(front->name, "w");
}
