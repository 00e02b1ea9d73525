/*
 * Compares the Brenlo and Dastro instruction-set generations operation by operation, using a table
 * of expected listing text or exception messages. Each case runs against both generations. Further
 * tests check that entries keep the caller's line, signed values and disableOpt flag, and that
 * makeAsmCommandsImpl picks the generation from a kind value.
 */
#include "AsmListFixture.hpp"

#include "asm/AsmCommandsImpl.hpp"
#include "asm/AsmCommandsImplBrenlo.hpp"
#include "asm/AsmCommandsImplDastro.hpp"
#include "frontend/ResourcesException.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace velora;
using fixture::listing;

namespace {

const AsmRegister R0{0};
const AsmRegister R1{1};
const AsmRegister R2{2};
const AsmRegister R4{4};

// The text an operation emits, or the message it fails with.
std::string outcome(const std::function<Asm()>& emit)
{
    // Turns a ResourcesException into text with an "error: " prefix. This lets a success and a
    // refusal be compared as plain strings in one table.
    try {
        return listing(emit());
    } catch (const ResourcesException& error) {
        return std::string("error: ") + error.what();
    }
}

struct GenerationCase {
    const char* name;
    std::function<Asm(const AsmCommandsImpl&)> emit;
    const char* brenlo;
    const char* dastro;
};

}  // namespace

TEST(AsmCommandsImpl, GenerationsDifferOnlyWhereTheirInstructionSetsDo)
{
    // The last argument of each call is the line. Dastro turns a branch on R0 into jmp and wvf
    // with an R0 offset into wvfe, reduces a wvfs flag of 5 to 1, and emits nothing for wprf.
    // Brenlo refuses wvfs, wvft and wwvfq, and reads triggered inputs at 96 instead of 104.
    const std::vector<GenerationCase> cases = {
        {"unconditional branch", [](auto& g) { return g.BRZ(R0, "L", false, 3); }, "brz R0, L\n",
         "jmp L\n"},
        {"conditional branch", [](auto& g) { return g.BRZ(R2, "L", false, 3); }, "brz R2, L\n",
         "brz R2, L\n"},
        {"wvf without offset", [](auto& g) { return g.WVF(R1, R0, 5, 3); }, "wvf R1, R0, 5\n",
         "wvfe R1, 5\n"},
        {"wvf with offset", [](auto& g) { return g.WVF(R1, R2, 5, 3); }, "wvf R1, R2, 5\n",
         "wvf R1, R2, 5\n"},
        {"wvfi", [](auto& g) { return g.WVFI(R1, R0, 5, 3); }, "wvfi R1, R0, 5\n",
         "error: WVFI is not a valid opcode"},
        {"wvfi with offset", [](auto& g) { return g.WVFI(R1, R2, 5, 3); },
         "error: WVFI command without valid register", "error: WVFI is not a valid opcode"},
        {"wvfs reduces its flag", [](auto& g) { return g.WVFS(5, R2, 7, 3); },
         "error: WVFS is not a valid opcode", "wvfs 1, R2, 7\n"},
        {"wvfs", [](auto& g) { return g.WVFS(0, R2, 7, 3); }, "error: WVFS is not a valid opcode",
         "wvfs 0, R2, 7\n"},
        {"wvft", [](auto& g) { return g.WVFT(R2, 7, 3); }, "error: WVFT is not a valid opcode",
         "wvfet R2, 7\n"},
        {"ssl", [](auto& g) { return g.SSL(R4, 3); }, "ssl R4, R4\n", "ssl R4, R0\n"},
        {"ssr", [](auto& g) { return g.SSR(R4, 3); }, "ssr R4, R4\n", "ssr R4, R0\n"},
        {"triggered inputs", [](auto& g) { return g.LDIOTRIG(R2, 3); }, "ld R2, 96\n",
         "ld R2, 104\n"},
        {"wwvfq", [](auto& g) { return g.WWVFQ(3); }, "error: WWVFQ is not a valid opcode",
         "wprf\n"},
        {"wprf", [](auto& g) { return g.WPRF(3); }, "wprf\n", ""},
    };
    const AsmCommandsImplBrenlo brenlo;
    const AsmCommandsImplDastro dastro;
    for (const GenerationCase& c : cases) {
        // Names the failing case, since one loop runs every row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome([&] { return c.emit(brenlo); }), c.brenlo);
        EXPECT_EQ(outcome([&] { return c.emit(dastro); }), c.dastro);
    }
    EXPECT_FALSE(brenlo.supportsMarkerBits());
    EXPECT_TRUE(dastro.supportsMarkerBits());
}

TEST(AsmCommandsImpl, EntriesCarryTheLineAndNumbersAreSigned)
{
    const AsmCommandsImplDastro dastro;
    // The line passed last (12) is stored on the entry. Both the flag and the value come back as
    // int32_t.
    const Asm wvfs = dastro.WVFS(1, R2, 7, 12);
    EXPECT_EQ(wvfs.line, 12);
    EXPECT_EQ(wvfs.command.leadingValues.at(0), AsmValue(int32_t{1}));
    EXPECT_EQ(wvfs.command.values.at(0), AsmValue(int32_t{7}));
    EXPECT_EQ(dastro.LDIOTRIG(R1, 4).command.values.at(0), AsmValue(int32_t{104}));
    // WPRF on Dastro yields an empty entry that carries no node.
    EXPECT_TRUE(dastro.WPRF(4).isEmpty());
    EXPECT_FALSE(dastro.WPRF(4).node);
}

TEST(AsmCommandsImpl, BranchesTakeDisableOptFromTheCaller)
{
    for (bool disableOpt : {false, true}) {
        EXPECT_EQ(AsmCommandsImplBrenlo().BRZ(R0, "L", disableOpt, 1).disableOpt, disableOpt);
        EXPECT_EQ(AsmCommandsImplDastro().BRZ(R0, "L", disableOpt, 1).disableOpt, disableOpt);
    }
}

TEST(AsmCommandsImpl, KindChoosesTheGeneration)
{
    // Each of these single kinds selects the generation that supports marker bits.
    for (int kind : {2, 8, 16, 32}) {
        EXPECT_TRUE(makeAsmCommandsImpl(kind)->supportsMarkerBits()) << kind;
    }
    // MELKA, MELKD, no kind, and anything that is not a single kind.
    for (int kind : {1, 4, 0, 10, -1, 64}) {
        EXPECT_FALSE(makeAsmCommandsImpl(kind)->supportsMarkerBits()) << kind;
    }
}
