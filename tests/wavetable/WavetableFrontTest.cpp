/*
 * Exercises the front-end wave table of a VESKA device: how generated and file waves are named,
 * stored, looked up and indexed, how file samples are read, how cache claims add up, and how an
 * effectJournal::Pass takes back each change the table made during it. Failures go through
 * messageOf, so a wrong message and a missing throw both show as a string mismatch. The last tests
 * cover identities: shareGeneratedWaveform hands out identity numbers, setIdentityApart gives one
 * identity its own copy, and followSetApart redirects that identity's reads to the copy.
 */
#include "frontend/EffectJournal.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableFront.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace velora;

namespace {

// Exceptions of any other type are not caught here and fail the test as errors of their own.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const WavetableException& e) {
        return e.what();
    }
    return "no exception";
}

std::string dataFile(const std::string& name)
{
    return std::string(ORDO_TEST_DATA) + "/" + name;
}

class WavetableFrontTest : public ::testing::Test {
protected:
    DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    // Members are initialised in declaration order, so constants must stay above table, which is
    // built from them; each test gets a fresh table at base 0x1000.
    WavetableFront table{constants, 0x1000, 0, ""};
};

}  // namespace

TEST_F(WavetableFrontTest, GeneratedWavesAreNamedByLineAndCounter)
{
    table.setLineNumber(12);
    const auto first = table.addGeneratedWaveform(Signal(std::vector<double>{0.5}, 1u), "sine", {Value(int32_t{1})});
    const auto second = table.addGeneratedWaveform(Signal(std::vector<double>{0.5}, 1u), "sine", {Value(int32_t{2})});
    EXPECT_EQ(first->name, "__sine_12_0");
    EXPECT_EQ(second->name, "__sine_12_1");
    EXPECT_EQ(first->genFunc, "sine");
    EXPECT_EQ(first->useCount, 1);
    EXPECT_EQ(first->type, Waveform::eGEN);
    EXPECT_EQ(table.getWaveform("__sine_12_1"), second);
    EXPECT_EQ(table.findGeneratedWaveform("sine", {Value(int32_t{2})}), second);
    EXPECT_TRUE(table.hasWaveform("__sine_12_0"));
    EXPECT_EQ(table.getWaveformLength("__sine_12_0"), 1);
}

// The buffer keeps its address after the add, so the 4096 samples were moved into the table, not
// copied.
TEST_F(WavetableFrontTest, AddingAGeneratedSignalTakesTheSamplesOver)
{
    Signal signal(std::vector<double>(4096, 0.25), 1u);
    const double* samples = signal.data.data();
    const auto wave = table.addGeneratedWaveform(std::move(signal), "rect", {});
    EXPECT_EQ(wave->signal.data.data(), samples);
}

TEST_F(WavetableFrontTest, LengthOfMissingOrUndefinedWavesFails)
{
    EXPECT_EQ(messageOf([&] { table.getWaveformLength("nowave"); }), "no waveform with the name 'nowave' found");
    const auto empty = table.newGeneratedWaveform("w");
    EXPECT_EQ(empty->name, "__w_0_0");
    EXPECT_EQ(messageOf([&] { table.getWaveformLength(empty->name); }), ErrorMessages::text(233));
    EXPECT_EQ(messageOf([&] { table.checkWaveform(empty->name); }), ErrorMessages::text(233));
}

TEST_F(WavetableFrontTest, ExplicitIndices)
{
    const auto a = table.newFileWaveform("a", "a.csv", Waveform::eCSV);
    const auto b = table.newFileWaveform("b", "b.csv", Waveform::eCSV);
    // Giving a wave the index it already holds is accepted again; a different index, one another
    // wave holds, or 16000 is refused, and b stays at -1 after both of its refusals.
    table.assignWaveIndex(a, 3);
    table.assignWaveIndex(a, 3);
    EXPECT_EQ(a->waveIndex, 3);
    EXPECT_EQ(messageOf([&] { table.assignWaveIndex(a, 5); }), "waveform a has already assigned index");
    EXPECT_EQ(messageOf([&] { table.assignWaveIndex(b, 3); }), ErrorMessages::text(250));
    EXPECT_EQ(b->waveIndex, -1);
    EXPECT_EQ(messageOf([&] { table.assignWaveIndex(b, 16000); }), ErrorMessages::text(251));
    EXPECT_EQ(b->waveIndex, -1);
}

TEST_F(WavetableFrontTest, TwoFilesUnderOneNameAreBothMarked)
{
    const auto first = table.newFileWaveform("w", "one/w.csv", Waveform::eCSV);
    Signal raw(std::vector<double>{0.5, 0.5}, 1u);
    // A second file under w flags both entries as duplicates, yet lookup by name still returns the
    // first; here the second gets the base 0x1000 while the first keeps 0.
    const auto second = table.newFileWaveformWithSignal("w", std::move(raw), "two/w.bin", Waveform::eRAW);
    EXPECT_TRUE(first->duplicateName);
    EXPECT_TRUE(second->duplicateName);
    EXPECT_EQ(table.getWaveform("w"), first);
    EXPECT_EQ(second->globalAddress, 0x1000u);
    EXPECT_EQ(first->globalAddress, 0u);
    EXPECT_EQ(second->signal.length, 2u);
    EXPECT_EQ(second->fileName->name, "two/w.bin");
    EXPECT_EQ(second->fileName->integerSamples, 1);
}

TEST_F(WavetableFrontTest, CacheUsageReplacesAClaimUnderTheSameKey)
{
    // A later claim under a key replaces the earlier one: key 1 ends at 50 and key 2 adds
    // waveMemorySize - 51, one byte short of the memory; 51 for key 1 would reach waveMemorySize
    // exactly and is refused.
    EXPECT_TRUE(table.addCacheUsage(1, 100));
    EXPECT_TRUE(table.addCacheUsage(1, 50));
    EXPECT_TRUE(table.addCacheUsage(2, constants.waveMemorySize - 51));
    EXPECT_FALSE(table.addCacheUsage(1, 51));
    EXPECT_TRUE(table.addCacheUsage(1, 50));
}

TEST_F(WavetableFrontTest, CsvWavesAreReadOnFirstUseOnly)
{
    // Declaring a file wave reads nothing; loadWaveformFile reads the two samples.
    const auto wave = table.newFileWaveform("two_samples", dataFile("two_samples.csv"), Waveform::eCSV);
    EXPECT_TRUE(wave->signal.data.empty());
    table.loadWaveformFile(wave);
    EXPECT_EQ(wave->signal.data, (std::vector<double>{0.5, -0.25}));
    EXPECT_EQ(table.getWaveformLength("two_samples"), 2);

    // Samples once read are kept, even when the file changes meaning.
    wave->fileName->name = dataFile("bad_value.csv");
    // bad_value.csv fails to parse, as the next test shows, so two unchanged samples prove the
    // file was not read again.
    table.loadWaveformFile(wave);
    EXPECT_EQ(wave->signal.data.size(), 2u);
}

TEST_F(WavetableFrontTest, CsvErrorsBecomeWavetableExceptions)
{
    const auto wave = table.newFileWaveform("bad", dataFile("bad_value.csv"), Waveform::eCSV);
    const std::string expected = ErrorMessages::format(36, dataFile("bad_value.csv"), 2);
    EXPECT_EQ(messageOf([&] { table.loadWaveformFile(wave); }), expected);
}

TEST_F(WavetableFrontTest, GeneratedWavesAreNeverReadFromFiles)
{
    const auto wave = table.newGeneratedWaveform("w");
    wave->fileName = std::make_shared<Waveform::File>(dataFile("two_samples.csv"));
    table.loadWaveformFile(wave);
    EXPECT_TRUE(wave->signal.data.empty());
}

TEST_F(WavetableFrontTest, APassWhoseEffectsAreNotKeptLeavesTheTableAsItWas)
{
    table.setLineNumber(3);
    const auto kept = table.addGeneratedWaveform(Signal(std::vector<double>{0.5, 0.5}, 1u), "sine", {Value(1.0)});
    const auto made =
        table.addGeneratedWaveform(Signal(std::vector<double>{1.0}, 1u), "scale", {Value(kept->name), Value(2.0)});
    {
        // Inside the pass: a new sine wave, a use count, two in-place writes each after
        // markChangedInPlace, an index, a rename to x and a clone; the pass's end must undo all of
        // them.
        effectJournal::Pass pass;
        table.addGeneratedWaveform(Signal(std::vector<double>{0.1}, 1u), "sine", {Value(2.0)});
        const auto handed = table.getWaveform(kept->name);
        handed->useCount += 1;
        table.markChangedInPlace(handed, 0);
        handed->signal.data[0] = 0.25;
        table.markChangedInPlace(handed, 0);
        handed->signal.data[0] = 0.75;
        table.assignWaveIndex(handed, 4);
        table.renameWaveform(handed, "x");
        table.cloneWaveform(made);
        EXPECT_EQ(table.findGeneratedWaveform("scale", {Value(kept->name), Value(2.0)}), nullptr);
    }
    // kept is the same object as before, back to its old name, samples, use count and index, and
    // the table again lists only the two waves made before the pass.
    EXPECT_EQ(kept->name, "__sine_3_0");
    EXPECT_EQ(kept->signal.data, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(kept->useCount, 1);
    EXPECT_EQ(kept->waveIndex, -1);
    EXPECT_FALSE(kept->reuseBlocked);
    EXPECT_EQ(table.getWaveform("__sine_3_0"), kept);
    EXPECT_FALSE(table.hasWaveform("x"));
    EXPECT_FALSE(table.hasWaveform("__sine_3_2"));
    EXPECT_EQ(table.findGeneratedWaveform("sine", {Value(1.0)}), kept);
    EXPECT_EQ(table.findGeneratedWaveform("scale", {Value(kept->name), Value(2.0)}), made);
    EXPECT_EQ(table.findGeneratedWaveform("sine", {Value(2.0)}), nullptr);
    EXPECT_EQ(table.getManager().waveforms.size(), 2u);
    // The name counter and the index were given back as well.
    EXPECT_EQ(table.addGeneratedWaveform(Signal(std::vector<double>{0.1}, 1u), "sine", {Value(2.0)})->name,
              "__sine_3_2");
    table.assignWaveIndex(kept, 4);
    EXPECT_EQ(kept->waveIndex, 4);
}

// Each operation of the table that changes a wave's fields keeps them for the
// pass itself, also of a wave handed out before the pass began.
TEST_F(WavetableFrontTest, APassTakesBackWhatTheTableChangedOfAWaveHandedOutBeforeIt)
{
    // After one share the wave has use count 2 and two identities; every operation below must
    // leave exactly this once its pass ends.
    const std::vector<Value> call{Value(int32_t{2})};
    const auto wave = table.addGeneratedWaveform(Signal(std::vector<double>{1.0, 1.0}, 1u), "ones", call);
    table.shareGeneratedWaveform(wave);
    const std::vector<std::pair<std::string, std::function<void()>>> operations{
        {"shared again", [&] { table.shareGeneratedWaveform(wave); }},
        {"an identity set apart", [&] { table.setIdentityApart(wave, 1); }},
        {"an index", [&] { table.assignWaveIndex(wave, 3); }},
        {"found for reuse and loaded", [&] { table.findGeneratedWaveform("ones", call)->load = true; }},
        {"changed in place", [&] { table.markChangedInPlace(wave, 0); }},
    };
    for (const auto& [name, operation] : operations) {
        {
            effectJournal::Pass pass;
            operation();
        }
        EXPECT_EQ(wave->useCount, 2) << name;
        EXPECT_EQ(wave->identities, 2u) << name;
        EXPECT_TRUE(std::ranges::all_of(wave->setApart, [](const std::string& copy) { return copy.empty(); }))
            << name;
        EXPECT_EQ(wave->waveIndex, -1) << name;
        EXPECT_FALSE(wave->load) << name;
        EXPECT_EQ(table.findGeneratedWaveform("ones", call), wave) << name;
    }
}

TEST_F(WavetableFrontTest, NestedPassesPutBackTheSamplesEachFound)
{
    const auto wave = table.addGeneratedWaveform(Signal(std::vector<double>{0.5}, 1u), "rect", {});
    {
        effectJournal::Pass outer;
        table.markChangedInPlace(wave);
        wave->signal.data[0] = 0.25;
        {
            // The inner pass records 0.25, the value at its own mark, and puts it back on leaving;
            // the outer pass still holds 0.5 from its first mark.
            effectJournal::Pass inner;
            table.markChangedInPlace(wave);
            wave->signal.data[0] = 0.125;
        }
        EXPECT_EQ(wave->signal.data[0], 0.25);
        EXPECT_TRUE(wave->reuseBlocked);
        table.markChangedInPlace(wave);
        wave->signal.data[0] = 1.0;
    }
    // The outer pass's later mark does not replace the first value it recorded, so 0.5 returns and
    // the wave can be found for reuse again.
    EXPECT_EQ(wave->signal.data[0], 0.5);
    EXPECT_FALSE(wave->reuseBlocked);
    EXPECT_EQ(table.findGeneratedWaveform("rect", {}), wave);
}

TEST_F(WavetableFrontTest, AStoreSetsOneOfTheSharingIdentitiesApart)
{
    table.setLineNumber(4);
    const auto wave = table.addGeneratedWaveform(Signal(std::vector<double>{1.0, 1.0}, 1u), "ones", {Value(int32_t{2})});
    table.assignWaveIndex(wave, 7);
    // Sharing hands out identities 1 then 2 beside the creator's 0, so three identities use the
    // wave.
    EXPECT_EQ(table.shareGeneratedWaveform(wave), 1u);
    EXPECT_EQ(table.shareGeneratedWaveform(wave), 2u);
    EXPECT_EQ(wave->useCount, 3);
    EXPECT_FALSE(table.anySetApart());

    const auto copy = table.setIdentityApart(wave, 1);
    ASSERT_NE(copy, wave);
    // With the wave named __ones_4_0, the copy is ____ones_4_0_4_1.
    EXPECT_EQ(copy->name, "__" + wave->name + "_4_1");
    EXPECT_EQ(copy->signal.data, wave->signal.data);
    // The index stays with the wave it was given to: no two entries claim it.
    EXPECT_EQ(copy->waveIndex, -1);
    EXPECT_EQ(wave->waveIndex, 7);
    EXPECT_EQ(wave->useCount, 2);
    EXPECT_EQ(copy->useCount, 1);

    // Identity 1 now reads its copy, as the copy's own identity; the others stay.
    std::string name = wave->name;
    uint32_t identity = 1;
    // The name and identity are rewritten in place, and true comes back only for the identity set
    // apart.
    EXPECT_TRUE(table.followSetApart(name, identity));
    EXPECT_EQ(name, copy->name);
    EXPECT_EQ(identity, 0u);
    for (const uint32_t other : {0u, 2u}) {
        name = wave->name;
        identity = other;
        EXPECT_FALSE(table.followSetApart(name, identity));
        EXPECT_EQ(name, wave->name);
        EXPECT_EQ(identity, other);
    }

    // The copy is nobody else's: a store through it changes it in place.
    EXPECT_EQ(table.setIdentityApart(copy, 0), copy);
    // So is the last identity left sharing the wave.
    EXPECT_NE(table.setIdentityApart(wave, 0), wave);
    // Identity 0 leaving dropped the use count to 1, so identity 2 is now the wave's sole user and
    // a store changes it in place.
    EXPECT_EQ(table.setIdentityApart(wave, 2), wave);
    EXPECT_EQ(wave->useCount, 1);
}

TEST_F(WavetableFrontTest, AnIdentitySetApartInAPassSharesTheWaveAgainAfterIt)
{
    const auto wave = table.addGeneratedWaveform(Signal(std::vector<double>{1.0}, 1u), "ones", {Value(int32_t{1})});
    for (int i = 0; i < 3; ++i) {
        table.shareGeneratedWaveform(wave);
    }
    // Four identities share the wave; setting 3 apart before the pass leaves use count 3.
    const auto outside = table.setIdentityApart(wave, 3);
    const auto follows = [&](uint32_t identity) {
        std::string name = wave->name;
        return table.followSetApart(name, identity) ? name : std::string();
    };
    {
        effectJournal::Pass pass;
        // Setting 1 apart inside the pass drops the use count to 2; the pass's end must restore 3
        // and drop identity 1's redirection while keeping identity 3's.
        const auto inside = table.setIdentityApart(table.getWaveform(wave->name), 1);
        EXPECT_EQ(follows(1), inside->name);
        EXPECT_EQ(wave->useCount, 2);
    }
    EXPECT_EQ(follows(1), "");
    EXPECT_EQ(follows(3), outside->name);
    EXPECT_EQ(wave->useCount, 3);
    // The identity is set apart again as if the pass had never run.
    const auto again = table.setIdentityApart(wave, 1);
    EXPECT_EQ(follows(1), again->name);
    EXPECT_EQ(follows(0), "");
    EXPECT_EQ(follows(2), "");
}
