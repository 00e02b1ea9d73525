/*
 * Checks that the wave table lets go of the samples of generated waves that no test holds, while
 * keeping their length and channel count, and that it makes those samples again when they are
 * needed. Each test makes waves of kLarge samples through the fixture's call and copies what it
 * needs with madeAndDropped, so the returned record is dropped at once. It then calls generateMore
 * to push the table past the point where it releases samples. record reads the table's entry as it
 * is, while front->getWaveform hands the wave back with its samples. The tests cover release and
 * restoring by name, by an equal call, from released sources, before a source is changed in place,
 * and through restoreReleasedSamples.
 */
#include "GeneratorFixture.hpp"
#include "frontend/EffectJournal.hpp"

#include <gmock/gmock.h>

using namespace velora;
using velora::wavegentest::GeneratorTest;

namespace {

// Two waves of this many samples make more than the wave table lets pile up
// before it lets go of samples nobody reads (9 MiB each with the markers).
constexpr int32_t kLarge = 1 << 20;

// Fixture that adds ways to fill the table with throwaway waves and to look at a record without
// restoring it.
class SampleRelease : public GeneratorTest {
protected:
    // Makes new waves that nobody keeps until the table has looked at least
    // once for samples nobody reads.
    void generateMore()
    {
        for (int i = 0; i < 3; ++i) {
            // The amplitude 0.5 / ++made is 0.5, 0.25, 0.1667 and so on, and made keeps counting
            // across calls, so no call repeats an earlier one and gets a shared result. The
            // returned records are discarded, so nothing keeps these waves.
            call("ramp", {Value(kLarge), Value(0.0), Value(0.5 / ++made)});
        }
    }

    // The record as the table holds it, without restoring its samples.
    std::shared_ptr<WaveformFront> record(const std::string& name) const
    {
        // Reading through the manager shows samplesReleased and the empty data as they stand,
        // whereas front->getWaveform restores the samples.
        return front->getManager().getWaveform(name);
    }

    // Counts every ramp made by generateMore within one test, so each one's arguments differ.
    int made = 0;
};

// Copy of a wave's name, samples and markers, taken before release and used as the expected values
// after restoring.
struct Made {
    std::string name;
    std::vector<double> samples;
    std::vector<uint8_t> markers;
};

// Takes the record only long enough to copy it. Passed the result of call directly, it leaves no
// holder once the statement ends.
Made madeAndDropped(const std::shared_ptr<WaveformFront>& wave)
{
    return {wave->name, wave->signal.data, wave->signal.marker};
}

}  // namespace

TEST_F(SampleRelease, AWaveNobodyHoldsIsMadeAgainWhenNamedOrReused)
{
    // An amplitude above 1 warns; making the samples again must not.
    const std::vector<Value> arguments{Value(kLarge), Value(1.5), Value(int32_t{0}), Value(int32_t{3})};
    const Made sine = madeAndDropped(call("sine", arguments));
    const Made marked = madeAndDropped(call("lfsrGaloisMarker", {Value(kLarge), Value(int32_t{2}),
                                                                 Value(int32_t{0xB400}), Value(int32_t{1})}));
    // Counted after the sine that warns, so the final check sees any warning that generateMore or
    // restoring the samples adds.
    const std::size_t warned = warnings.size();
    generateMore();

    // Both waves are released: their samples are gone, but the length and channel count stay on
    // the record.
    for (const Made* made : {&sine, &marked}) {
        const auto released = record(made->name);
        EXPECT_TRUE(released->samplesReleased) << made->name;
        EXPECT_TRUE(released->signal.data.empty());
        EXPECT_EQ(released->signal.length, static_cast<uint64_t>(kLarge));
        EXPECT_EQ(released->signal.channels, 1u);
    }

    // Asking the front by name makes the samples again. They equal the copy exactly, markers
    // included.
    const auto named = front->getWaveform(sine.name);
    EXPECT_FALSE(named->samplesReleased);
    EXPECT_EQ(named->signal.data, sine.samples);
    EXPECT_EQ(named->signal.marker, sine.markers);

    // The same function and arguments as the marked wave give back its existing record: the use
    // count rises to 2 and the samples are made again.
    const auto reused = call("lfsrGaloisMarker", {Value(kLarge), Value(int32_t{2}), Value(int32_t{0xB400}),
                                                  Value(int32_t{1})});
    EXPECT_EQ(reused->name, marked.name);
    EXPECT_EQ(reused->useCount, 2);
    EXPECT_EQ(reused->signal.data, marked.samples);
    EXPECT_EQ(reused->signal.marker, marked.markers);
    EXPECT_EQ(reused->signal.markerBits, std::vector<uint8_t>{2});
    EXPECT_EQ(warnings.size(), warned);
}

TEST_F(SampleRelease, AWaveMadeFromReleasedWavesIsMadeFromTheirSamplesAgain)
{
    // A gauss centred at kLarge / 2 with width kLarge / 8, which scale below reads as its source.
    const Made source = madeAndDropped(call("gauss", {Value(kLarge), Value(kLarge / 2), Value(kLarge / 8.0)}));
    const Made scaled = madeAndDropped(call("scale", {Value(source.name), Value(0.5)}));
    generateMore();
    // Both the source and the wave made from it were released.
    ASSERT_TRUE(record(source.name)->samplesReleased);
    ASSERT_TRUE(record(scaled.name)->samplesReleased);

    // Restoring scaled needs its source's samples, so the source is restored along the way.
    EXPECT_EQ(front->getWaveform(scaled.name)->signal.data, scaled.samples);
    EXPECT_FALSE(record(source.name)->samplesReleased);
}

TEST_F(SampleRelease, HeldLoadedChangedAndRandomWavesKeepTheirSamples)
{
    // held keeps its record for the whole test. The other three are only named, and each is kept
    // for a different reason.
    const auto held = call("ramp", {Value(kLarge), Value(0.0), Value(1.0)});
    const auto loaded = call("ramp", {Value(kLarge), Value(1.0), Value(0.0)});
    // load is set after the wave is made, before generateMore runs.
    loaded->load = true;
    const std::string loadedName = loaded->name;
    const std::string changed = call("ones", {Value(kLarge)})->name;
    // A wave marked as changed in place can no longer be made again from its call.
    front->markChangedInPlace(front->getWaveform(changed));
    // A random wave could not be made again with the same samples.
    const std::string random = call("randomUniform", {Value(kLarge)})->name;
    generateMore();

    EXPECT_FALSE(held->samplesReleased);
    EXPECT_EQ(held->signal.data.size(), static_cast<std::size_t>(kLarge));
    for (const std::string& name : {loadedName, changed, random}) {
        EXPECT_FALSE(record(name)->samplesReleased) << name;
        EXPECT_EQ(record(name)->signal.data.size(), static_cast<std::size_t>(kLarge)) << name;
    }
}

TEST_F(SampleRelease, ChangingAWaveFirstRestoresTheWavesMadeFromIt)
{
    const auto source = call("ramp", {Value(kLarge), Value(0.25), Value(0.75)});
    const Made scaled = madeAndDropped(call("scale", {Value(source->name), Value(2.0)}));
    generateMore();
    ASSERT_TRUE(record(scaled.name)->samplesReleased);

    // The source is marked before its samples are written, so scaled is restored from the old
    // ramp. The expected copy therefore ignores the 0.125 written next.
    front->markChangedInPlace(source);
    source->signal.data[0] = 0.125;
    EXPECT_FALSE(record(scaled.name)->samplesReleased);
    EXPECT_EQ(front->getWaveform(scaled.name)->signal.data, scaled.samples);
}

TEST_F(SampleRelease, TheTableRestoresReleasedWavesBeforePlanning)
{
    const Made loadedLater = madeAndDropped(call("cosine", {Value(kLarge), Value(0.5), Value(0.0), Value(int32_t{2})}));
    const Made unread = madeAndDropped(call("sine", {Value(kLarge), Value(0.5), Value(0.0), Value(int32_t{2})}));
    generateMore();
    // load is set only after release, so this wave has to be restored later.
    record(loadedLater.name)->load = true;

    // With true, only the wave marked load comes back; the unread one stays released until the
    // call with false.
    front->restoreReleasedSamples(true);
    EXPECT_EQ(record(loadedLater.name)->signal.data, loadedLater.samples);
    EXPECT_TRUE(record(unread.name)->samplesReleased);

    front->restoreReleasedSamples(false);
    EXPECT_EQ(record(unread.name)->signal.data, unread.samples);
}

TEST_F(SampleRelease, AWaveLetGoAgainIsRestoredAgainBeforeItsSourceChanges)
{
    const auto source = call("ramp", {Value(kLarge), Value(0.25), Value(0.75)});
    const Made scaled = madeAndDropped(call("scale", {Value(source->name), Value(2.0)}));
    generateMore();
    ASSERT_TRUE(record(scaled.name)->samplesReleased);
    {
        // A change that a pass takes back leaves the wave free to go again.
        effectJournal::Pass pass;
        // Inside the pass the mark still restores scaled right away.
        front->markChangedInPlace(source, 0);
        EXPECT_FALSE(record(scaled.name)->samplesReleased);
        source->signal.data[0] = 0.125;
    }
    // Once the pass has taken the change back, scaled can be released again.
    generateMore();
    ASSERT_TRUE(record(scaled.name)->samplesReleased);

    // The second mark restores scaled again, before the write, so its samples still match the
    // original copy.
    front->markChangedInPlace(source, 0);
    source->signal.data[0] = 0.125;
    EXPECT_FALSE(record(scaled.name)->samplesReleased);
    EXPECT_EQ(front->getWaveform(scaled.name)->signal.data, scaled.samples);
}
