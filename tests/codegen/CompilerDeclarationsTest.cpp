/*
 * Tests how declarations and assignments compile. Var values get registers and leave setvar nodes
 * in the play graph, while const, cvar and string values stay in the scope and emit nothing. Wave
 * variables name waveforms in the front table, and their samples can be read and written by a
 * compile-time index. Most tests compile whole programs and compare instruction texts, which in
 * these tests open with the same three prologue lines and close with wwvf, nop and end. Sample
 * writes are checked in the planning table that the compile returns.
 */
#include "CompilerFixture.hpp"

#include "asm/AsmCommands.hpp"
#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"
#include "image/WaveformFront.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;

// Adds helpers for the wave tests and for compiles that are expected to fail.
class Declarations : public CompilerTest {
protected:
    // A generated 2-channel wave of 16 frames whose samples count up from 0.
    std::shared_ptr<WaveformFront> addWave()
    {
        std::vector<double> samples;
        for (int i = 0; i < 32; ++i) {
            samples.push_back(i);
        }
        // The second vector gives every sample the marker 3. The store test later checks that this
        // marker stays on the samples it doesn't touch.
        Signal signal(std::move(samples), std::vector<uint8_t>(32, 3), std::vector<uint8_t>{1, 1});
        return front->addGeneratedWaveform(std::move(signal), "test", {});
    }

    // Returns the messages of a compile that must throw.
    std::vector<std::string> failingReport(const std::string& source)
    {
        compileFailure(source);
        return report();
    }
};

TEST_F(Declarations, VarAssignmentsLoadTheRegisterAndMarkTheGraph)
{
    // x and y take R1 and R2 in declaration order, and x = y becomes a register copy, addi R1, R2,
    // 0.
    EXPECT_THAT(compile("var x = 5;\nvar y = 7;\nx = y;\n"),
                ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 5", "addi R2, R0, 7", "addi R1, R2, 0", "wwvf", "nop",
                            "end"));
    // Every var assignment leaves a setvar placeholder behind it.
    int setVars = 0;
    // Counts the records whose node is a setvar: the two initialisations plus the assignment x = y
    // make 3.
    for (const auto& entry : probe().program()) {
        setVars += entry.node && entry.node->type == eSETVAR ? 1 : 0;
    }
    EXPECT_EQ(setVars, 3);
}

TEST_F(Declarations, CompileTimeValuesLiveInTheScopeAndEmitNothing)
{
    // Only var x emits code, and it loads 4. v started at c's 3 and was set to 4 at compile time
    // before x read it.
    EXPECT_THAT(compile("const c = 3;\ncvar v = c;\nv = 4;\nstring s = 'text';\nvar x = v;\n"),
                ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 4", "wwvf", "nop", "end"));
    EXPECT_TRUE(report().empty());
}

TEST_F(Declarations, RefusedAssignments)
{
    struct Case {
        const char* source;
        const char* error;
    };
    // Each case must fail with exactly one message. The last two cases show that the line number
    // is that of the statement that breaks, not of the declaration.
    const Case cases[] = {
        {"string s = 5;", "E 1: can't assign a const to a string variable"},
        {"var x = 'text';", "E 1: can't assign a string to a var variable"},
        {"const c = 'text';", "E 1: can't assign a string to a const variable"},
        {"wave w = 5;", "E 1: can't assign a const to a wave variable"},
        {"wave w = \"missing\";", "E 1: no waveform with the name 'missing' found"},
        {"const c = 1;\nc = 2;", "E 2: tried to modify const value"},
        {"var x = 1;\ncvar c = x;", "E 2: can't assign a var to a cvar variable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // A fresh compiler for each case keeps the messages of earlier cases out of the count.
        Compiler compiler(config, constants, front);
        EXPECT_THROW(compiler.compile(c.source), CompilerException);
        const auto messages = compiler.getMessages();
        ASSERT_EQ(messages.size(), 1u);
        const auto& m = messages[0];
        EXPECT_EQ("E " + std::to_string(m.line) + ": " + m.text, c.error);
    }
}

TEST_F(Declarations, AWaveVariableNamesAnExistingWave)
{
    auto wave = addWave();
    // The wave has 32 samples, so index 31 is the last one a read may take.
    compile("wave w = \"" + wave->name + "\";\ncvar last = w[31];\n");
    EXPECT_TRUE(report().empty());
}

TEST_F(Declarations, ElementReadsStayInsideTheSamples)
{
    auto wave = addWave();
    const std::string prefix = "wave w = \"" + wave->name + "\";\n";
    // Index 32 is one past the last sample.
    EXPECT_THAT(failingReport(prefix + "cvar x = w[32];\n"),
                ElementsAre("E 2: the array index is out of the array range"));
    // A var index is refused even though its value, 1, would fit, because only const or cvar
    // indices are taken.
    EXPECT_THAT(failingReport(prefix + "var i = 1;\ncvar x = w[i];\n"),
                ElementsAre("E 3: an array index always needs to be a const or cvar value"));
    EXPECT_THAT(failingReport("cvar v = 1;\ncvar x = v[0];\n"),
                ElementsAre("E 2: arrays are just supported with type wave"));
}

TEST_F(Declarations, AnElementReadGivesTheSampleAsCvar)
{
    auto wave = addWave();
    // w[31] reads sample 31, whose value is 31 because the samples count up. The cvar then carries
    // it into var y as a constant load.
    EXPECT_THAT(compile("wave w = \"" + wave->name + "\";\ncvar x = w[31];\nvar y = x;\n"),
                ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 31", "wwvf", "nop", "end"));
    EXPECT_TRUE(report().empty());
}

TEST_F(Declarations, StoringASampleChangesAnUnsharedWaveInPlace)
{
    auto wave = addWave();
    // The wave is unshared, so the store writes the planning table's own samples and blocks reuse
    // of the wave.
    compile("wave w = \"" + wave->name + "\";\nw[3] = 0.5;\n");
    EXPECT_TRUE(report().empty());
    EXPECT_TRUE(wave->reuseBlocked);
    const Signal& samples = table->getWaveform(wave->name)->signal;
    EXPECT_EQ(samples.data[3], 0.5);
    // The written sample's marker is cleared to 0, while its neighbour keeps the marker 3 set by
    // addWave.
    EXPECT_EQ(samples.marker[3], 0);
    EXPECT_EQ(samples.marker[4], 3);
}

TEST_F(Declarations, StoringASampleOfASharedWaveChangesACopy)
{
    auto wave = addWave();
    // A use count of 2 marks the wave as shared, so the store must leave the original samples
    // alone.
    wave->useCount = 2;
    compile("wave w = \"" + wave->name + "\";\nw[3] = 0.5;\ncvar x = w[3];\nw[4] = x;\n");
    // Reading w[3] after the store sees the copy.
    EXPECT_TRUE(report().empty());
    // Sample 3 of the original keeps its value, 3.
    EXPECT_EQ(table->getWaveform(wave->name)->signal.data[3], 3.0);
    // Moving w to the copy lowers the original's use count from 2 to 1 and leaves the original
    // open for reuse.
    EXPECT_EQ(wave->useCount, 1);
    EXPECT_FALSE(wave->reuseBlocked);
    // The copy is the newest wave of the table, and w's later store went there too.
    std::shared_ptr<WaveformFront> copy;
    // Takes the waveform that is not the original. The table holds one copy besides it, so this
    // finds the copy.
    for (const auto& candidate : front->getManager().waveforms) {
        if (candidate != wave) {
            copy = candidate;
        }
    }
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->reuseBlocked);
    const Signal& copied = table->getWaveform(copy->name)->signal;
    EXPECT_EQ(copied.data[3], 0.5);
    // w[4] = x stored the 0.5 that x read back from the copy's sample 3.
    EXPECT_EQ(copied.data[4], 0.5);
}

TEST_F(Declarations, AnElementCannotTakeAWaveOrAString)
{
    auto wave = addWave();
    const std::string prefix = "wave w = \"" + wave->name + "\";\n";
    // An element follows the rules of a const variable, so the error names const as the target
    // type.
    EXPECT_THAT(failingReport(prefix + "w[0] = w;\n"), ElementsAre("E 2: can't assign a wave to a const variable"));
    EXPECT_THAT(failingReport(prefix + "w[0] = 'x';\n"),
                ElementsAre("E 2: can't assign a string to a const variable"));
}

TEST_F(Declarations, DeclarationListsDeclareEveryName)
{
    // Each declarator gets its own register, a in R1 and b in R2, so b = a copies R1 into R2.
    EXPECT_THAT(compile("var a = 1, b = 2;\nb = a;\n"),
                ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 1", "addi R2, R0, 2", "addi R2, R1, 0", "wwvf", "nop",
                            "end"));
}

TEST_F(Declarations, ADeclarationListStopsAtADeclaratorItCannotTake)
{
    // a is declared, b[4] stops the list with a warning, and c = 3 after it is never compiled.
    EXPECT_THAT(compile("var a = 1, b[4], c = 3;\n"), ElementsAre("cwvf 5242816", "start0:", "st R0, 146", "addi R1, R0, 1", "wwvf", "nop", "end"));
    EXPECT_THAT(report(), ElementsAre("W 1: broken or empty declaration list detected"));
}

TEST_F(Declarations, AConstantValuedResultKeepsItsOwnCodeWhenAssigned)
{
    // What a call that returns a constant looks like: code, and a const value.
    Compiler& c = compiler();
    auto scope = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    // Declares x in the scope first, so that the assignment below can find its register.
    auto target = c.evaluate(c.parse("var x;"), scope);
    auto value = makeEvalResults();
    // The value carries code of its own, a load into R7, and a constant 3 at the same time.
    value->addAsmList(CompilerProbe(c).asmCommands()->ADDI(AsmRegister(7), AsmRegister(0), int32_t{1}));
    value->setConstDouble(3);
    value->node = std::make_shared<Node>(ePLAY, 0, 1);
    auto assignment = c.parse("x = 3;");
    auto result = c.evalAssign(c.evaluate(assignment->children[0], scope), value, assignment, scope);

    // There are three records: the value's own code, the load of the constant 3 into x's R1, and
    // the setvar record.
    ASSERT_EQ(result->code.size(), 3u);
    EXPECT_EQ(result->code[0].command.toString(false), "\taddi R7, R0, 1");
    EXPECT_EQ(result->code[1].command.toString(false), "\taddi R1, R0, 3");
    // The value's play graph leads into the assignment's setvar node.
    EXPECT_EQ(result->node, value->node);
    EXPECT_EQ(result->node->next, result->code[2].node);
    EXPECT_EQ(result->code[2].node->type, eSETVAR);
    EXPECT_TRUE(target);
}
