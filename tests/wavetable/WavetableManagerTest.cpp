/*
 * Tests the named wave list shared by the front and planning tables, and the helpers around it.
 * Lookups by name return the first wave that bears a name, even with duplicates and renames.
 * Generated waves are found for reuse by function and arguments, with reals equal when they are
 * closer than DBL_EPSILON, and blockReuse takes a changed wave and the waves made from it out of
 * that lookup. An effectJournal::Pass is a scoped object: renames, added waves and blocks made
 * while it lives are taken back when it is destroyed, nested passes included. Further tests cover
 * the index registry, the exception text and the piecewise freeing of a large table when a stop is
 * asked.
 */
#include "frontend/EffectJournal.hpp"
#include "support/CancelScope.hpp"
#include "support/DeviceConstants.hpp"
#include "support/ErrorMessages.hpp"
#include "support/ReleaseAfterStop.hpp"
#include "support/ThreadState.hpp"
#include "wavetable/WaveIndexRegistry.hpp"
#include "wavetable/WavetableException.hpp"
#include "wavetable/WavetableManager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace velora;

namespace {

const DeviceConstants& veska()
{
    static const DeviceConstants constants = getDeviceConstants(AwgDeviceType::VESKA);
    return constants;
}

// A CSV-type front wave with no samples, enough for the name and position tests.
std::shared_ptr<WaveformFront> wave(const std::string& name)
{
    return std::make_shared<WaveformFront>(name, Waveform::eCSV, veska());
}

// positionOf must find every wave at its own slot even when its name is shared with other waves or
// hidden behind them, so it cannot rely on the name map alone.
void expectEveryWaveFoundWhereItLies(const WavetableManager<WaveformFront>& manager)
{
    for (std::size_t position = 0; position < manager.waveforms.size(); ++position) {
        EXPECT_EQ(manager.positionOf(manager.waveforms[position]), static_cast<int32_t>(position))
            << manager.waveforms[position]->name;
    }
}

// Returns the wavetable exception text, or "no exception". Any other exception type propagates and
// fails the test.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const WavetableException& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

TEST(GeneratedWaveformName, JoinsBaseLineAndCounter)
{
    EXPECT_EQ(makeGeneratedWaveformName("sine", 12, 3), "__sine_12_3");
    EXPECT_EQ(makeGeneratedWaveformName("filler", 0, 0), "__filler_0_0");
}

// Both duplicates are stored, and the name finds the first one added. An unknown name or nullopt
// gives nullptr.
TEST(WavetableManager, FirstWaveKeepsItsNameAndUnknownNamesFindNothing)
{
    WavetableManager<WaveformFront> manager;
    auto first = wave("w");
    auto second = wave("w");
    manager.add(first);
    manager.add(second);
    EXPECT_EQ(manager.getWaveform("w"), first);
    EXPECT_EQ(manager.waveforms.size(), 2u);
    EXPECT_EQ(manager.getWaveform("x"), nullptr);
    EXPECT_EQ(manager.getWaveform(std::nullopt), nullptr);
}

TEST(WavetableManager, RenameKeepsThePosition)
{
    WavetableManager<WaveformFront> manager;
    manager.add(wave("a"));
    auto w = wave("w");
    manager.add(w);
    manager.renameWaveform(w, "v");
    EXPECT_EQ(manager.getWaveform("v"), w);
    EXPECT_EQ(manager.getWaveform("w"), nullptr);
    EXPECT_EQ(manager.waveforms[1], w);
    EXPECT_EQ(w->name, "v");
}

TEST(WavetableManager, RenamingADuplicateNeverRepointsTheOtherWave)
{
    WavetableManager<WaveformFront> manager;
    auto first = wave("w");
    auto second = wave("w");
    manager.add(first);
    manager.add(second);

    // Renaming the later duplicate leaves the first as the holder of "w".
    manager.renameWaveform(second, "v");
    EXPECT_EQ(manager.getWaveform("w"), first);
    EXPECT_EQ(manager.getWaveform("v"), second);

    // Renaming the first away hands its name to the wave that still bears it.
    auto third = wave("u");
    manager.add(third);
    manager.renameWaveform(third, "w");
    // third holds "w" at this point, so first leaving "w" does not change what the name finds.
    manager.renameWaveform(first, "z");
    EXPECT_EQ(manager.getWaveform("z"), first);
    EXPECT_EQ(manager.getWaveform("w"), third);
}

TEST(WavetableManager, ANameFallsToTheFirstOtherWaveThatBearsIt)
{
    WavetableManager<WaveformFront> manager;
    const auto first = wave("w");
    const auto second = wave("w");
    const auto third = wave("w");
    const auto other = wave("u");
    for (const auto& added : {first, second, third, other}) {
        manager.add(added);
    }
    // Hidden behind the first, the others are still found where they lie.
    EXPECT_EQ(manager.positionOf(third), 2);

    // With first gone from "w", the name falls to second, the earliest remaining bearer in table
    // order.
    manager.renameWaveform(first, "x");
    EXPECT_EQ(manager.getWaveform("w"), second);
    // A wave renamed onto a name in use hides the wave that held it.
    manager.renameWaveform(other, "w");
    EXPECT_EQ(manager.getWaveform("w"), other);
    EXPECT_EQ(manager.positionOf(second), 1);
    // When other leaves, the name goes back to second, not to third.
    manager.renameWaveform(other, "y");
    EXPECT_EQ(manager.getWaveform("w"), second);
    // A rename to the name a wave bears leaves it the holder.
    manager.renameWaveform(third, "w");
    EXPECT_EQ(manager.getWaveform("w"), third);
    manager.renameWaveform(third, "z");
    manager.renameWaveform(second, "v");
    // No wave bears "w" any more, so the lookup finds nothing.
    EXPECT_EQ(manager.getWaveform("w"), nullptr);
    for (const auto& renamed : {first, second, third, other}) {
        EXPECT_EQ(manager.getWaveform(renamed->name), renamed);
    }
}

TEST(WavetableManager, APassPutsBackEveryNameItsRenamesMoved)
{
    WavetableManager<WaveformFront> manager;
    const auto first = wave("w");
    const auto second = wave("w");
    const auto other = wave("v");
    for (const auto& added : {first, second, other}) {
        manager.add(added);
    }
    // A snapshot of what each name finds and of the wave found at each wave's position, taken
    // before and after the pass to compare them.
    const auto names = [&] {
        std::vector<std::shared_ptr<WaveformFront>> found;
        for (const char* name : {"w", "v", "x", "y"}) {
            found.push_back(manager.getWaveform(name));
        }
        for (const auto& each : {first, second, other}) {
            found.push_back(manager.waveforms[static_cast<std::size_t>(*manager.positionOf(each))]);
        }
        return found;
    };
    const auto before = names();
    {
        effectJournal::Pass pass;
        manager.renameWaveform(first, "x");
        manager.renameWaveform(other, "w");
        manager.renameWaveform(second, "w");
        manager.renameWaveform(first, "v");
        const auto added = wave("w");
        // A wave added inside the pass, then renamed, is also removed when the pass ends.
        manager.add(added);
        manager.renameWaveform(added, "y");
        manager.renameWaveform(second, "y");
        // Inside the pass, lookups see the renames at once.
        EXPECT_EQ(manager.getWaveform("y"), second);
    }
    // Every lookup and position is as before the pass.
    EXPECT_EQ(names(), before);
    EXPECT_EQ(first->name, "w");
    EXPECT_EQ(second->name, "w");
    EXPECT_EQ(other->name, "v");
    // The name still falls to the hidden wave afterwards.
    manager.renameWaveform(first, "z");
    EXPECT_EQ(manager.getWaveform("w"), second);
}

// A rename in a pass whose effects are not kept gives the look-ups the pass
// sees that a rename outside gives, every wave of the table still found
// where it lies, and the pass's end puts back every name and entry as they
// were.
TEST(WavetableManager, APassTakesEveryKindOfRenameBack)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::size_t renamed;  // beyond the names: a wave not in the table
        std::string newName;
    };
    const Case cases[] = {
        {"to a free name", {"a", "w"}, 1, "v"},
        {"the later of two equal names", {"w", "w"}, 1, "v"},
        {"the first of two equal names", {"w", "x", "w"}, 0, "v"},
        // The name's holder becomes the first wave hidden under it.
        {"to a name another wave has", {"w", "u"}, 1, "w"},
        {"to its own name", {"w", "x"}, 0, "w"},
        {"to its own name, shared", {"w", "w"}, 1, "w"},
        {"a wave not in the table", {"w"}, 1, "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Returns the wave to rename: a table wave at index renamed, or a fresh wave not in the
        // table when renamed is past the names.
        const auto build = [&c](WavetableManager<WaveformFront>& manager) {
            for (const std::string& name : c.names) {
                manager.add(wave(name));
            }
            return c.renamed < c.names.size() ? manager.waveforms[c.renamed] : wave("w");
        };
        // The same rename made outside any pass gives the expected map for the lookups inside the
        // pass.
        WavetableManager<WaveformFront> outside;
        outside.renameWaveform(build(outside), c.newName);

        // Starts the journal fresh for each case before the pass.
        effectJournal::reset();
        WavetableManager<WaveformFront> manager;
        const auto renamed = build(manager);
        // The name map before the pass, compared after the pass ends.
        const auto entries = manager.nameToIndex;
        const std::string name = renamed->name;
        {
            effectJournal::Pass pass;
            manager.renameWaveform(renamed, c.newName);
            EXPECT_EQ(manager.nameToIndex, outside.nameToIndex);
            EXPECT_EQ(renamed->name, c.newName);
            expectEveryWaveFoundWhereItLies(manager);
        }
        EXPECT_EQ(manager.nameToIndex, entries);
        EXPECT_EQ(renamed->name, name);
        expectEveryWaveFoundWhereItLies(manager);
    }
}

TEST(WavetableManager, CloneIsNamedByTheLineAndTheCounterGiven)
{
    WavetableManager<WaveformFront> manager;
    manager.lineNr = 7;
    auto w = wave("w");
    w->signal = Signal(std::vector<double>{0.5}, 1u);
    manager.add(w);
    auto clone = manager.cloneWaveform(w, 4);
    EXPECT_EQ(clone->name, "__w_7_4");
    EXPECT_EQ(manager.getWaveform("__w_7_4"), clone);
    EXPECT_EQ(clone->signal.data, w->signal.data);
}

TEST(WavetableManager, FindsTheFirstUnblockedGeneratedWaveWithEqualArguments)
{
    WavetableManager<WaveformFront> manager;
    const std::vector<Value> args{Value(int32_t{64}), Value(0.5), Value(std::string("x"))};
    auto blocked = manager.addGeneratedWaveform("a", Signal(std::size_t{0}), "sine", args, veska());
    blocked->reuseBlocked = true;
    auto other = manager.addGeneratedWaveform("b", Signal(std::size_t{0}), "gauss", args, veska());
    auto target = manager.addGeneratedWaveform("c", Signal(std::size_t{0}), "sine", args, veska());
    auto later = manager.addGeneratedWaveform("d", Signal(std::size_t{0}), "sine", args, veska());

    // The blocked "a" is skipped, so the first unblocked match is "c", ahead of "d".
    EXPECT_EQ(manager.findGeneratedWaveform("sine", args), target);
    EXPECT_EQ(manager.findGeneratedWaveform("gauss", args), other);
    // Reals closer than DBL_EPSILON are equal; an int is never equal to a real.
    EXPECT_EQ(manager.findGeneratedWaveform("sine", {Value(int32_t{64}), Value(std::nextafter(0.5, 1.0)), Value("x")}), target);
    // An int 64 never equals the real 64.0, and a call with fewer arguments does not match.
    EXPECT_EQ(manager.findGeneratedWaveform("sine", {Value(64.0), Value(0.5), Value("x")}), nullptr);
    EXPECT_EQ(manager.findGeneratedWaveform("sine", {Value(int32_t{64}), Value(0.5)}), nullptr);
    EXPECT_EQ(manager.findGeneratedWaveform("cosine", args), nullptr);
    target->reuseBlocked = true;
    // Once "c" is blocked, the next matching wave in table order is found.
    EXPECT_EQ(manager.findGeneratedWaveform("sine", args), later);
}

TEST(WavetableManager, ReuseTreatsRealsCloserThanEpsilonAsEqual)
{
    WavetableManager<WaveformFront> manager;
    auto one = manager.addGeneratedWaveform("a", Signal(std::size_t{0}), "f", {Value(1.0)}, veska());
    auto two = manager.addGeneratedWaveform("b", Signal(std::size_t{0}), "f", {Value(2.0)}, veska());
    // Distinct doubles, yet equal values: the lookup must not rely on exact bits.
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(std::nextafter(1.0, 0.0))}), one);
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(std::nextafter(0.5, 1.0))}), nullptr);
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(2.0)}), two);
    // The lower neighbour of 2.0 differs from it by 2^-52, exactly DBL_EPSILON, which is not
    // closer than it, so there is no match.
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(std::nextafter(2.0, 0.0))}), nullptr);
}

TEST(WavetableManager, RealsAtTheEdgeOfTheirKeyStillFindEqualValues)
{
    // 2^-41 is the edge between two classes of the look-up; its neighbours on
    // either side are equal values that fall into different classes.
    const double edge = 0x1p-41;
    const double below = std::nextafter(edge, 0.0);
    const double above = std::nextafter(edge, 1.0);
    WavetableManager<WaveformFront> manager;
    auto stored = manager.addGeneratedWaveform("a", Signal(std::size_t{0}), "f", {Value(below), Value(int32_t{1})},
                                               veska());
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(above), Value(int32_t{1})}), stored);
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(edge), Value(int32_t{1})}), stored);
    // -edge is 2^-40 away from the stored value, far beyond DBL_EPSILON.
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(-edge), Value(int32_t{1})}), nullptr);
    // Zero and its negative are one value.
    auto zero = manager.addGeneratedWaveform("z", Signal(std::size_t{0}), "f", {Value(-0.0)}, veska());
    EXPECT_EQ(manager.findGeneratedWaveform("f", {Value(0.0)}), zero);
}

TEST(WavetableManager, ManyRealsAtTheirEdgesAreStillFound)
{
    // Too many edge values to try every key: the look-up walks the table.
    std::vector<Value> stored;
    std::vector<Value> asked;
    for (int i = 0; i < 12; ++i) {
        // Odd multiples of 2^-41, each one an edge between lookup classes.
        const double edge = (2 * i + 1) * 0x1p-41;
        stored.emplace_back(std::nextafter(edge, 0.0));
        asked.emplace_back(std::nextafter(edge, 1.0));
    }
    WavetableManager<WaveformFront> manager;
    // A wave with the same function and different arguments, so the walk has to compare the
    // arguments and not just the function.
    manager.addGeneratedWaveform("other", Signal(std::size_t{0}), "vect", {Value(0.5)}, veska());
    auto wave = manager.addGeneratedWaveform("a", Signal(std::size_t{0}), "vect", stored, veska());
    EXPECT_EQ(manager.findGeneratedWaveform("vect", asked), wave);
    // The walk skips blocked waves as well.
    wave->reuseBlocked = true;
    EXPECT_EQ(manager.findGeneratedWaveform("vect", asked), nullptr);
}

TEST(GeneratorCallKey, DistinctSmallRealsGetDistinctKeys)
{
    std::set<std::size_t> keys;
    for (int i = 1; i <= 1000; ++i) {
        // The small reals 0.001 to 1.0 give 1000 distinct keys.
        keys.insert(hashGeneratorCall("rect", {Value(int32_t{64}), Value(i / 1000.0)}));
    }
    EXPECT_EQ(keys.size(), 1000u);
    std::vector<std::size_t> lookup;
    // A value far from any class edge yields a single lookup key: the call's own hash.
    ASSERT_TRUE(generatorCallLookupKeys("rect", {Value(int32_t{64}), Value(0.5)}, lookup, 64));
    EXPECT_EQ(lookup, std::vector<std::size_t>{hashGeneratorCall("rect", {Value(int32_t{64}), Value(0.5)})});
}

TEST(WavetableManager, AChangedWaveAndWhatWasMadeFromItLeaveTheLookUp)
{
    WavetableManager<WaveformFront> manager;
    auto source = manager.addGeneratedWaveform("a", Signal(std::size_t{0}), "ones", {Value(int32_t{4})}, veska());
    auto made = manager.addGeneratedWaveform("b", Signal(std::size_t{0}), "scale", {Value("a"), Value(2.0)}, veska());
    auto other = manager.addGeneratedWaveform("c", Signal(std::size_t{0}), "scale", {Value("x"), Value(2.0)}, veska());
    auto fromMade =
        manager.addGeneratedWaveform("d", Signal(std::size_t{0}), "scale", {Value("b"), Value(2.0)}, veska());
    // This blocks source and "b", whose argument names "a" as a string. "c" names another wave,
    // and "d" names "b", one step further, so neither is blocked.
    manager.blockReuse(source);
    EXPECT_TRUE(manager.reuseBlocked(source));
    EXPECT_TRUE(manager.reuseBlocked(made));
    EXPECT_FALSE(manager.reuseBlocked(other));
    EXPECT_FALSE(manager.reuseBlocked(fromMade));
    EXPECT_EQ(manager.findGeneratedWaveform("ones", {Value(int32_t{4})}), nullptr);
    EXPECT_EQ(manager.findGeneratedWaveform("scale", {Value("a"), Value(2.0)}), nullptr);
    EXPECT_EQ(manager.findGeneratedWaveform("scale", {Value("b"), Value(2.0)}), fromMade);
    // A later wave of the same call is found again.
    auto again = manager.addGeneratedWaveform("e", Signal(std::size_t{0}), "scale", {Value("a"), Value(2.0)}, veska());
    EXPECT_EQ(manager.findGeneratedWaveform("scale", {Value("a"), Value(2.0)}), again);
}

TEST(WavetableManager, APassBlocksWhatWasMadeFromAChangedWaveUntilItEnds)
{
    WavetableManager<WaveformFront> manager;
    auto source = manager.addGeneratedWaveform("a", Signal(std::size_t{0}), "ones", {Value(int32_t{4})}, veska());
    auto made = manager.addGeneratedWaveform("b", Signal(std::size_t{0}), "scale", {Value("a"), Value(2.0)}, veska());
    const std::vector<Value> scaled{Value("a"), Value(2.0)};
    {
        effectJournal::Pass outer;
        manager.blockReuse(source);
        EXPECT_TRUE(manager.reuseBlocked(made));
        EXPECT_EQ(manager.findGeneratedWaveform("scale", scaled), nullptr);
        // Added after the block, inside the outer pass.
        auto again = manager.addGeneratedWaveform("c", Signal(std::size_t{0}), "scale", scaled, veska());
        {
            effectJournal::Pass inner;
            // The inner pass blocks source again, which also hides the wave just made from it
            // until the inner pass ends.
            manager.blockReuse(source);
            EXPECT_EQ(manager.findGeneratedWaveform("scale", scaled), nullptr);
        }
        // What the outer pass made after the change is reused in it.
        EXPECT_EQ(manager.findGeneratedWaveform("scale", scaled), again);
    }
    // When the outer pass ends, the blocks are lifted and "c" is removed, leaving the two original
    // waves.
    EXPECT_FALSE(manager.reuseBlocked(source));
    EXPECT_FALSE(manager.reuseBlocked(made));
    EXPECT_EQ(manager.findGeneratedWaveform("scale", scaled), made);
    EXPECT_EQ(manager.findGeneratedWaveform("ones", {Value(int32_t{4})}), source);
    EXPECT_EQ(manager.waveforms.size(), 2u);
}

TEST(WavetableManager, WavesMadeAndChangedOverAndOverInAPassAreAllTakenBack)
{
    WavetableManager<WaveformFront> manager;
    const std::vector<Value> arguments{Value(int32_t{64})};
    auto kept = manager.addGeneratedWaveform("k", Signal(std::size_t{0}), "ones", arguments, veska());
    {
        effectJournal::Pass pass;
        // Pass 0 finds "k" and blocks it. Passes 1 to 19 find nothing, add t1 to t19 and block
        // each, which makes 1 + 19 = 20 waves.
        for (int i = 0; i < 20; ++i) {
            auto found = manager.findGeneratedWaveform("ones", arguments);
            if (!found) {
                found = manager.addGeneratedWaveform("t" + std::to_string(i), Signal(std::size_t{0}), "ones",
                                                     arguments, veska());
            }
            manager.blockReuse(found);
        }
        EXPECT_EQ(manager.waveforms.size(), 20u);
    }
    // Ending the pass removes the 19 added waves and lifts the blocks, so "k" is found again.
    EXPECT_EQ(manager.waveforms.size(), 1u);
    EXPECT_EQ(manager.findGeneratedWaveform("ones", arguments), kept);
    // Outside a pass the change stays, and so does the next wave's.
    manager.blockReuse(kept);
    auto next = manager.addGeneratedWaveform("n", Signal(std::size_t{0}), "ones", arguments, veska());
    EXPECT_EQ(manager.findGeneratedWaveform("ones", arguments), next);
    manager.blockReuse(next);
    EXPECT_EQ(manager.findGeneratedWaveform("ones", arguments), nullptr);
}

TEST(WavetableManager, IrGeneratedWaveGetsPlanningDefaults)
{
    WavetableManager<WaveformIR> manager;
    // The planning manager's overload takes no arguments and gives the wave type eGEN, the filler
    // function and an alignment of 64.
    auto filler = manager.addGeneratedWaveform("__filler_0_0", Signal(std::size_t{32}), "filler", veska());
    EXPECT_EQ(filler->type, Waveform::eGEN);
    EXPECT_EQ(filler->genFunc, "filler");
    EXPECT_EQ(filler->alignment, 64);
    EXPECT_EQ(manager.getWaveform("__filler_0_0"), filler);
}

TEST(WaveIndexRegistry, ReservesOnlyFreeIndicesBelowTheLimit)
{
    WaveIndexRegistry registry(16000);
    EXPECT_EQ(registry.reserve(5), 5);
    // Reserving a taken index throws message 250. An index at the limit of 16000 throws 251 and is
    // not recorded.
    EXPECT_EQ(messageOf([&] { registry.reserve(5); }), ErrorMessages::text(250));
    EXPECT_EQ(registry.reserve(15999), 15999);
    EXPECT_EQ(messageOf([&] { registry.reserve(16000); }), ErrorMessages::text(251));
    EXPECT_EQ(registry.used.count(16000), 0u);
}

TEST(WaveIndexRegistry, NextFreeSkipsTakenIndicesAndStays)
{
    WaveIndexRegistry registry(16000);
    registry.reserve(0);
    registry.reserve(1);
    registry.reserve(3);
    // The lowest free index, stored in next. nextFree does not reserve it, so asking twice gives 2
    // both times.
    EXPECT_EQ(registry.nextFree(), 2);
    EXPECT_EQ(registry.next, 2);
    EXPECT_EQ(registry.nextFree(), 2);
    registry.reserve(2);
    EXPECT_EQ(registry.nextFree(), 4);
}

TEST(WavetableException, FallsBackToItsOwnText)
{
    EXPECT_STREQ(WavetableException("").what(), "Wavetable Exception");
    EXPECT_STREQ(WavetableException("bad").what(), "bad");
}

// A table of many waves is freed a piece at a time, the last waves first,
// asking between pieces: a stop asked meanwhile leaves the rest to the
// thread's next compile. So is one whose look-ups hold many entries for
// few waves, as after a pass that made many waves and took them back.
TEST(WavetableManager, ALargeTableFreedWhileAStopIsAskedLeavesTheRestToTheNextCompile)
{
    // Asks to stop from its second poll once armed: the table grows asking
    // too, before the freeing that is watched.
    struct StopFromSecondPoll : CancelCallback {
        // Polls are counted only once armed, so the polls made while the table grows do not count;
        // the second counted poll asks to stop.
        bool poll() override { return armed && ++polls >= 2; }
        bool armed = false;
        int polls = 0;
    };
    // The size of table that the manager frees a piece at a time.
    constexpr std::size_t kMany = WavetableManager<WaveformFront>::kManyWaves;
    for (const bool takenBack : {false, true}) {
        SCOPED_TRACE(takenBack ? "waves taken back by a pass" : "waves kept");
        // Each case runs on its own thread, so the leftover is kept in fresh per-thread state.
        std::thread([takenBack] {
            auto hook = std::make_shared<StopFromSecondPoll>();
            std::weak_ptr<WaveformFront> first;
            std::weak_ptr<WaveformFront> last;
            {
                // Locals are destroyed in reverse order, so the manager is freed while both scopes
                // are still active.
                const CancelScope cancel(hook);
                const StopReleaseScope scope;
                WavetableManager<WaveformFront> manager;
                const std::vector<Value> arguments{Value(int32_t{64})};
                manager.add(wave("kept"));
                {
                    // An optional pass lets one loop body serve both cases.
                    std::optional<effectJournal::Pass> pass;
                    if (takenBack) {
                        pass.emplace();
                    }
                    for (std::size_t i = 0; i < kMany; ++i) {
                        manager.addGeneratedWaveform("w" + std::to_string(i), Signal(std::size_t{0}), "ones",
                                                     {Value(static_cast<int32_t>(i))}, veska());
                    }
                }
                // With the pass, its end removes the added waves, leaving only "kept", yet the
                // lookups may still hold entries for them.
                ASSERT_EQ(manager.waveforms.size(), takenBack ? 1u : kMany + 1);
                first = manager.waveforms.front();
                last = manager.waveforms.back();
                // Armed only now, so only the polls of the freeing that follows are counted.
                hook->armed = true;
            }
            // The first poll lets one piece go and the second stops the freeing.
            EXPECT_EQ(hook->polls, 2);
            EXPECT_NE(ThreadState::existing()->firstLeftover, nullptr);
            if (!takenBack) {
                // The last waves are freed first, while the first wave survives in the thread's
                // leftover.
                EXPECT_TRUE(last.expired());
                EXPECT_FALSE(first.expired());
            }
            {
                // A new scope on the same thread frees the leftover as it starts.
                const StopReleaseScope next;
                EXPECT_TRUE(first.expired());
                EXPECT_EQ(ThreadState::existing()->firstLeftover, nullptr);
            }
        }).join();
    }
}
