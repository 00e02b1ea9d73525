// The condition helpers have no operators to reach them from a program yet,
// so they are driven directly.

#include "CompilerFixture.hpp"

#include "asm/AsmCommands.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;

// Fixture that calls logicOperands, invertCondition and the branch helpers directly on hand-built
// results. The helpers share one global scope for the whole test.
class Conditions : public CompilerTest {
protected:
    Conditions()
    {
        // Starts registers at 1 and labels at 0.
        scope = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    }

    // Builds a compile-time operand: a value with its type and kind, but no register and no code.
    static Compiler::Result constant(VarType type, Value value, ValueKind kind = ValueKind::eNONE)
    {
        auto result = makeEvalResults();
        result->setKindValue(type, kind, value);
        return result;
    }

    // Builds a runtime var whose value sits in the given register and that has no code of its own.
    static Compiler::Result inRegister(int number)
    {
        auto result = makeEvalResults();
        result->setRegister(VarType::eVAR, AsmRegister(number));
        return result;
    }

    // Renders each record's command without source comments and strips one leading tab. Labels and
    // instructions then compare as bare text, such as 'brz R3, bool0'.
    template <typename Records>
    static std::vector<std::string> texts(const Records& entries)
    {
        std::vector<std::string> lines;
        for (const auto& entry : entries) {
            std::string line = entry.command.toString(false);
            lines.push_back(line.front() == '\t' ? line.substr(1) : line);
        }
        return lines;
    }

    std::shared_ptr<Resources> scope;
};

// A compile-time operand folds into 0 or 1. A nonzero number gives 1 and keeps its type, const or
// cvar. A string becomes a const that is 1 unless the string is empty.
TEST_F(Conditions, CompileTimeOperandsFoldToZeroOrOne)
{
    struct Case {
        Compiler::Result operand;
        VarType type;
        int32_t value;
    };
    const Case cases[] = {
        {constant(VarType::eCONST, Value(5.0)), VarType::eCONST, 1},
        {constant(VarType::eCONST, Value(0.0)), VarType::eCONST, 0},
        {constant(VarType::eCVAR, Value(-2.0)), VarType::eCVAR, 1},
        {constant(VarType::eSTRING, Value("x")), VarType::eCONST, 1},
        {constant(VarType::eSTRING, Value("")), VarType::eCONST, 0},
    };
    for (const auto& c : cases) {
        auto result = compiler().logicOperands(c.operand, scope);
        // The folded value is a new result; the operand object is not returned.
        EXPECT_NE(result, c.operand);
        EXPECT_EQ(result->getVarType(), c.type);
        EXPECT_EQ(result->getValueKind(), ValueKind::eNONE);
        EXPECT_EQ(result->getValue(), Value(c.value));
        EXPECT_TRUE(result->code.empty());
    }
    EXPECT_TRUE(report().empty());
}

TEST_F(Conditions, ARegisterBecomesABooleanThroughABranch)
{
    auto operand = inRegister(3);
    // The operand's own code, which loads 9 into R3, must come first in the result, ahead of the
    // branch sequence.
    operand->addAsmList(probe().asmCommands()->ADDI(AsmRegister(3), AsmRegister(0), int32_t{9}));
    auto result = compiler().logicOperands(operand, scope);
    // The boolean goes into R1, the scope's first free register. R1 is set to 0, brz skips to
    // bool0 when R3 is zero, and otherwise R1 is set to 1. bool0 is the scope's first label.
    EXPECT_THAT(texts(result->code),
                ElementsAre("addi R3, R0, 9", "addi R1, R0, 0", "brz R3, bool0", "addi R1, R0, 1", "bool0:"));
    EXPECT_EQ(result->getVarType(), VarType::eVAR);
    EXPECT_EQ(result->getValueKind(), ValueKind::eBOOL);
    EXPECT_EQ(result->values[0].reg, AsmRegister(1));

    // Already boolean: the very same result, no new code.
    EXPECT_EQ(compiler().logicOperands(result, scope), result);
    // There are five records: the operand's load plus the four of the branch. The second call left
    // them unchanged.
    EXPECT_EQ(result->code.size(), 5u);
}

TEST_F(Conditions, InvertingFlipsBooleans)
{
    // Constants invert by value and keep their type, const or cvar.
    auto one = compiler().invertCondition(constant(VarType::eCONST, Value(int32_t{1})), scope);
    EXPECT_EQ(one->getVarType(), VarType::eCONST);
    EXPECT_EQ(one->getValue(), Value(int32_t{0}));
    auto zero = compiler().invertCondition(constant(VarType::eCVAR, Value(int32_t{0})), scope);
    EXPECT_EQ(zero->getVarType(), VarType::eCVAR);
    EXPECT_EQ(zero->getValue(), Value(int32_t{1}));

    auto boolean = makeEvalResults();
    boolean->setKindValueRegister(VarType::eVAR, ValueKind::eBOOL, Value(), AsmRegister(4));
    auto inverted = compiler().invertCondition(boolean, scope);
    EXPECT_EQ(inverted, boolean);
    // A boolean in a register is inverted with one xnori into the newly taken R1. The returned
    // object is the input itself, and its kind drops back to eNONE.
    EXPECT_THAT(texts(inverted->code), ElementsAre("xnori R1, R4, -2"));
    EXPECT_EQ(inverted->getValueKind(), ValueKind::eNONE);
    EXPECT_EQ(inverted->values[0].reg, AsmRegister(1));
}

TEST_F(Conditions, OperandsWithoutTruthValueAreErrors)
{
    // The operand has no node, so every message below carries this current line, 6.
    probe().currentLine() = 6;
    auto wave = constant(VarType::eWAVE, Value("w"));
    // A wave has no truth value, so logicOperands reports it and returns a result with no values.
    EXPECT_EQ(compiler().logicOperands(wave, scope)->valueCount(), 0u);
    compiler().invertCondition(wave, scope);
    EXPECT_TRUE(compiler().branchIfTrue(wave, "end0").empty());
    EXPECT_THAT(report(), ElementsAre("E 6: can't interpret wave as boolean expression",
                                      "E 6: can't logically invert a variable of type notype",
                                      "E 6: no valid argument for branch command"));
}

TEST_F(Conditions, BranchesJumpOnlyWhenTheyMust)
{
    auto& c = compiler();
    // branchIfFalse jumps unconditionally on a false constant, emits nothing on a true one, and
    // tests a register with brz.
    EXPECT_THAT(texts(c.branchIfFalse(constant(VarType::eCONST, Value(0.0)), "end0")), ElementsAre("jmp end0"));
    EXPECT_TRUE(c.branchIfFalse(constant(VarType::eCONST, Value(1.0)), "end0").empty());
    EXPECT_THAT(texts(c.branchIfFalse(inRegister(2), "end0")), ElementsAre("brz R2, end0"));

    // branchIfTrue mirrors this: it jumps on a nonzero cvar, emits nothing on zero, and uses brnz
    // for a register.
    EXPECT_THAT(texts(c.branchIfTrue(constant(VarType::eCVAR, Value(3.0)), "top1")), ElementsAre("jmp top1"));
    EXPECT_TRUE(c.branchIfTrue(constant(VarType::eCVAR, Value(0.0)), "top1").empty());
    EXPECT_THAT(texts(c.branchIfTrue(inRegister(2), "top1")), ElementsAre("brnz R2, top1"));

    // An empty result yields no code and, unlike the wave, no error.
    EXPECT_TRUE(c.branchIfTrue(makeEvalResults(), "x").empty());
    EXPECT_TRUE(report().empty());
}
