/*
 * Exercises AsmOptimizer's register stage on small programs parsed by the fixture's program() and
 * printed back by listing(). It covers removal of writes that are never read and folding of
 * copies, packing of registers into the lowest numbers whose live ranges do not touch, failure
 * when more registers are live than fit, reloading of constants whose uses lie far from their
 * load, and stopping on cancel. Each test builds a fresh optimizer with only the passes it needs,
 * or feeds one optimizer's output to another. Reloads take fresh registers from
 * Resources::newRegister, so those tests first advance that counter to make the new names
 * predictable.
 */
#include "AsmListFixture.hpp"

#include "asm/AsmOptimizer.hpp"
#include "asm/OptimizeException.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"
#include "support/CancelCallback.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace velora;
using fixture::listing;
using fixture::program;

namespace {

// Dead-write removal rides on the peephole bit, as the second DeadWrites test shows.
constexpr uint64_t kDeadWrites = AsmOptimizer::ePEEPHOLE;
constexpr uint64_t kRegisters = AsmOptimizer::eREGISTERS;

// Builds an optimizer with the given pass bits and register count and no further collaborators.
// The allocation failures are measured against the default of 16.
AsmOptimizer optimizer(uint64_t passes, uint64_t registerCount = 16)
{
    return AsmOptimizer(registerCount, passes, nullptr, nullptr);
}

// Fresh registers of the reloads start at `first`, as they would after a
// compile that used the registers below it.
void nextFreshRegisterIs(int first)
{
    // The scoped resources give newRegister something to draw from. The loop draws until it
    // returns first - 1, so with 100 it stops after 99 and the reloads in the tests that call this
    // name R100 and R101.
    GlobalResources scope(std::make_shared<StaticResources>(nullptr));
    while (Resources::newRegister() < first - 1) {
    }
}

std::string repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line + "\n";
    }
    return text;
}

// Every register in 1..count loaded with ld, then all read: all live at once.
std::string allLiveAtOnce(int count)
{
    // All loads come before any store, so every register stays live from its ld to its st and all
    // count registers overlap.
    std::string text;
    for (int r = 1; r <= count; ++r) {
        text += "ld R" + std::to_string(r) + ", 1\n";
    }
    for (int r = 1; r <= count; ++r) {
        text += "st R" + std::to_string(r) + ", 1\n";
    }
    return text;
}

// Constants 1..count, each first used more than ten instructions later.
std::string farConstants(int count)
{
    std::string text;
    // Each constant is loaded from R0 with addi and is not read until all count loads are done.
    // With 16, R1's first store comes 16 entries after its load.
    for (int r = 1; r <= count; ++r) {
        text += "addi R" + std::to_string(r) + ", R0, " + std::to_string(r) + "\n";
    }
    for (int r = 1; r <= count; ++r) {
        text += "st R" + std::to_string(r) + ", 1\n";
    }
    return text;
}

// Runs the whole optimize and returns the OptimizeException if one escapes, so its line and text
// can be checked after the optimizer is gone. Any other exception still propagates.
std::optional<OptimizeException> failureOf(AsmOptimizer&& o, const std::vector<Asm>& code)
{
    try {
        o.optimize(code);
    } catch (const OptimizeException& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace

TEST(DeadWrites, WritesNeverReadGoAndCopiesFold)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Each case runs only removeDeadWrites. A write never read is deleted. A copy addi Rd, Rs, 0
    // is folded into the write of Rs only when Rs is neither read nor written again afterwards, as
    // in the second case, where the addi into R5 and its copy become one addi R6.
    const Case cases[] = {
        {"addi R5, R0, 7\nnop", "nop\n"},
        {"addi R5, R2, 1\naddi R6, R5, 0\nst R6, 3", "addi R6, R2, 1\nst R6, 3\n"},
        // The original is still read after the copy: no folding.
        {"addi R5, R2, 1\naddi R6, R5, 0\nst R5, 3\nst R6, 4",
         "addi R5, R2, 1\naddi R6, R5, 0\nst R5, 3\nst R6, 4\n"},
        // Overwritten later: no folding either.
        {"addi R5, R2, 1\naddi R6, R5, 0\nld R5, 3\nst R6, 4\nst R5, 4",
         "addi R5, R2, 1\naddi R6, R5, 0\nld R5, 3\nst R6, 4\nst R5, 4\n"},
        // Only the first write of a register is judged.
        {"addi R5, R0, 1\nst R5, 1\naddi R5, R0, 2", "addi R5, R0, 1\nst R5, 1\naddi R5, R0, 2\n"},
        // A branch on the register reads it.
        {"addi R5, R0, 1\nL:\nbrnz R5, L", "addi R5, R0, 1\nL:\nbrnz R5, L\n"},
        // Two-register instructions read their first register.
        {"addi R5, R0, 1\naddr R6, R5\nst R6, 1", "addi R5, R0, 1\naddr R6, R5\nst R6, 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        AsmOptimizer o = optimizer(kDeadWrites);
        o.setProgram(program(c.in));
        o.removeDeadWrites();
        EXPECT_EQ(listing(o.program()), c.out);
    }
}

// Without the peephole bit the program is left as it is, and removeDeadWrites only returns the
// highest register number used, 9. The R99 inside the comment line is not counted.
TEST(DeadWrites, WithoutThePeepholeBitOnlyTheHighestRegisterIsFound)
{
    AsmOptimizer o = optimizer(kRegisters);
    o.setProgram(program("addi R5, R0, 7\n// R99 is no register\nL:\nst R9, 1"));
    EXPECT_EQ(o.removeDeadWrites(), 9);
    EXPECT_EQ(listing(o.program()), "addi R5, R0, 7\n// R99 is no register\nL:\nst R9, 1\n");
}

TEST(Allocation, PacksRegistersWhoseRangesDoNotTouch)
{
    struct Case {
        const char* name;
        std::string in;
        const char* out;
    };
    // Numbers are handed out from R1 in order of where ranges start, and a number is reused once
    // its previous holder's range has ended. In the touching case, one instruction reads R2 and
    // writes R3, so the two still need separate numbers. In the forward-branch case, R10's range
    // reaches back to the brz that jumps to L, so R10 starts first and takes R1.
    const Case cases[] = {
        {"one after the other", "addi R20, R0, 1\nst R20, 5\naddi R21, R0, 2\nst R21, 6",
         "addi R1, R0, 1\nst R1, 5\naddi R1, R0, 2\nst R1, 6\n"},
        {"touching at one entry", "addi R2, R0, 1\naddi R3, R2, 1\nst R3, 5",
         "addi R1, R0, 1\naddi R2, R1, 1\nst R2, 5\n"},
        {"into a gap",
         "addi R2, R0, 1\nst R2, 1\nnop\naddi R4, R0, 1\nst R4, 1\nnop\naddi R3, R0, 1\nst R3, 1",
         "addi R1, R0, 1\nst R1, 1\nnop\naddi R1, R0, 1\nst R1, 1\nnop\naddi R1, R0, 1\nst R1, 1\n"},
        {"in front", "addi R3, R0, 1\nst R3, 1\naddi R2, R0, 1\nst R2, 1",
         "addi R1, R0, 1\nst R1, 1\naddi R1, R0, 1\nst R1, 1\n"},
        // R10 is live across the loop back to L, so R11 cannot share it.
        {"across a loop", "addi R10, R0, 5\nL:\nst R10, 1\naddi R11, R0, 1\nst R11, 2\nbrnz R0, L",
         "addi R1, R0, 5\nL:\nst R1, 1\naddi R2, R0, 1\nst R2, 2\nbrnz R0, L\n"},
        // A forward branch into the range reaches the label from outside too.
        {"entered by a forward branch", "brz R0, L\naddi R11, R0, 1\nst R11, 1\naddi R10, R0, 5\nL:\nst R10, 1",
         "brz R0, L\naddi R2, R0, 1\nst R2, 1\naddi R1, R0, 5\nL:\nst R1, 1\n"},
        {"a loop inside the range", "addi R10, R0, 5\nL:\nbrnz R0, L\nst R10, 1\naddi R11, R0, 1\nst R11, 2",
         "addi R1, R0, 5\nL:\nbrnz R0, L\nst R1, 1\naddi R1, R0, 1\nst R1, 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsmOptimizer o = optimizer(kRegisters);
        o.setProgram(program(c.in));
        // The highest register number from removeDeadWrites is what allocateRegisters is given.
        o.allocateRegisters(o.removeDeadWrites());
        EXPECT_EQ(listing(o.program()), c.out);
    }
}

TEST(Allocation, FifteenLiveRegistersFitSixteenDoNot)
{
    // Allocation uses R1 upward, which leaves 15 numbers under a count of 16. Fifteen registers
    // all live at once therefore come through unchanged.
    AsmOptimizer fits = optimizer(kRegisters);
    fits.setProgram(program(allLiveAtOnce(15)));
    fits.allocateRegisters(15);
    EXPECT_EQ(listing(fits.program()), allLiveAtOnce(15));

    AsmOptimizer tooMany = optimizer(kRegisters);
    tooMany.setProgram(program(allLiveAtOnce(16)));
    try {
        tooMany.allocateRegisters(16);
        FAIL() << "allocation should have failed";
    } catch (const OptimizeException& e) {
        EXPECT_STREQ(e.what(), "run out of free registers, please reduce complexity");
        EXPECT_EQ(e.line, 15);  // the first entry of R16, the first that does not fit
    }
}

TEST(Allocation, ARegisterAboveTheGivenRangeIsStillPlaced)
{
    AsmOptimizer o = optimizer(kRegisters);
    o.setProgram(program("addi R40, R0, 1\nst R40, 1"));
    // The number given to allocateRegisters does not cap which registers are renamed: R40 still
    // becomes R1.
    o.allocateRegisters(3);
    EXPECT_EQ(listing(o.program()), "addi R1, R0, 1\nst R1, 1\n");
}

TEST(RegisterStage, FarConstantsAreReloadedWhenTheRegistersRunOut)
{
    nextFreshRegisterIs(100);
    // The 16 constants cannot all be held at once. Each far use gets its own reload into a fresh
    // register, and the original loads disappear. Allocation then packs every reload into R1, one
    // load and store at a time.
    const std::vector<Asm> result = optimizer(kRegisters).optimize(program(farConstants(16)));
    std::string expected;
    for (int r = 1; r <= 16; ++r) {
        expected += "addi R1, R0, " + std::to_string(r) + "\nst R1, 1\n";
    }
    EXPECT_EQ(listing(result), expected);
}

TEST(RegisterStage, WithoutReloadableConstantsTheStageFailsAtTheFirstUnplacedRegister)
{
    // allLiveAtOnce loads with ld rather than addi from R0. There is therefore no constant to
    // reload, and the stage fails just as allocation alone does.
    const std::vector<Asm> code = program(allLiveAtOnce(16));
    const std::optional<OptimizeException> failure = failureOf(optimizer(kRegisters), code);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->line, 15);
    EXPECT_STREQ(failure->what(), "run out of free registers, please reduce complexity");
}

TEST(ConstantReloading, FarUsesGetTheirOwnLoadAndANearUseKeepsTheOriginal)
{
    nextFreshRegisterIs(100);
    AsmOptimizer o = optimizer(kRegisters);
    o.setProgram(program("addi R1, R0, 7\nst R1, 1\n" + repeated("nop", 10) + "st R1, 2\n"
                         "addi R2, R0, 0\naddiu R2, R2, 5\n" + repeated("nop", 10) + "st R2, 3\n"));
    // Given the current highest register, it returns a top that covers the fresh registers it
    // drew, here at least 101. An addi R0 load followed by addiu on the same register is handled
    // as one constant.
    const int64_t range = o.rematerializeConstants(2);
    EXPECT_EQ(listing(o.program()),
              // R1 has a near use: its load stays, the far use reloads.
              "addi R1, R0, 7\nst R1, 1\n" + repeated("nop", 10) + "addi R100, R0, 7\nst R100, 2\n"
              // R2's only use is far: both halves move to it.
              + repeated("nop", 10) + "addi R101, R0, 0\naddiu R101, R101, 5\nst R101, 3\n");
    EXPECT_GE(range, 101);
}

TEST(ConstantReloading, AnEntryReadingTwoFarConstantsGetsBothLoads)
{
    nextFreshRegisterIs(100);
    AsmOptimizer o = optimizer(kRegisters);
    // Both constants are read only by the far wtrig. Both loads therefore move down, each into its
    // own fresh register, in operand order.
    o.setProgram(program("addi R1, R0, 7\naddi R2, R0, 9\n" + repeated("nop", 12) + "wtrig R1, R2\n"));
    o.rematerializeConstants(2);
    EXPECT_EQ(listing(o.program()),
              repeated("nop", 12) + "addi R100, R0, 7\naddi R101, R0, 9\nwtrig R100, R101\n");
}

TEST(ConstantReloading, OnlyTheLastDefinitionOfARegisterIsAConstant)
{
    nextFreshRegisterIs(100);
    AsmOptimizer o = optimizer(kRegisters);
    // R1 is finally written by addi R1, R1, 1, which reads R1, so it is not a constant. Its
    // earlier addi R1, R0, 7 is left alone too, and the program comes back unchanged.
    const std::string code = "addi R1, R0, 7\n" + repeated("nop", 12) + "st R1, 1\naddi R1, R1, 1\n" +
                             repeated("nop", 12) + "st R1, 1\n";
    o.setProgram(program(code));
    o.rematerializeConstants(1);
    EXPECT_EQ(listing(o.program()), code);
}

TEST(ConstantReloading, PeepholePairsAreReloadedAsAPair)
{
    nextFreshRegisterIs(100);
    // The peephole leaves an empty entry followed by addiu R, R0, hi.
    std::vector<Asm> code = program("addi R3, R0, 0\naddiu R3, R3, 5\n" + repeated("nop", 11) + "st R3, 1\n");
    AsmOptimizer peephole = optimizer(AsmOptimizer::ePEEPHOLE);
    code = peephole.optimize(code);
    AsmOptimizer o = optimizer(kRegisters);
    o.setProgram(code);
    // The pair left by the peephole moves as a whole. Only the nops and the reloaded addiu into
    // R100 remain before the store.
    o.rematerializeConstants(3);
    EXPECT_EQ(listing(o.program()), repeated("nop", 11) + "addiu R100, R0, 5\nst R100, 1\n");
}

namespace {
// Asks for a stop at its first poll and counts how often it is polled.
class StopAtOnce : public CancelCallback {
public:
    bool poll() override
    {
        ++polls;
        return true;
    }
    int polls = 0;
};
}  // namespace

TEST(RegisterStage, ACancelledStageStopsWithoutError)
{
    auto cancel = std::make_shared<StopAtOnce>();
    AsmOptimizer o(16, kRegisters | kDeadWrites, nullptr, nullptr, cancel);
    const std::vector<Asm> code = program(allLiveAtOnce(16) + "addi R30, R0, 1\n");
    // With cancellation asked at once, optimize returns the input unchanged instead of throwing.
    // Otherwise 16 registers all live would fail allocation, and R30's write would be dead.
    EXPECT_EQ(listing(o.optimize(code)), listing(code));
    EXPECT_GT(cancel->polls, 0);
}
