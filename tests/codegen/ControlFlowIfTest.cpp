/*
 * Compiles if statements through ControlFlowTest, whose compile keeps the lines from the start
 * label on and drops the start sync. Run-time conditions give a branch over the body, a jump over
 * an else, and one eBRANCH node whose branches list the first setvar of each body. Compile-time
 * conditions emit one body only, with the untaken one run dry first. The rest checks the errors
 * for cvar changes in run-time branches, for conditions of other types, for continue and break,
 * and for a function that can end without a return.
 */
#include "ControlFlowFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using IfStatements = ControlFlowTest;

TEST_F(IfStatements, AVarConditionBranchesAroundTheBody)
{
    // brz jumps to the end label when v is 0, skipping the body.
    EXPECT_THAT(compile("var v = 1;\n"
                        "if (v) { var x = 2; }\n"),
                ElementsAre("start2:", "addi R1, R0, 1", "brz R1, end0", "if1:", "addi R2, R0, 2", "end0:", "wwvf",
                            "nop", "end"));
    EXPECT_THAT(report(), IsEmpty());

    // With no else, the branch may skip every body.
    auto branch = onlyNodeOfType(eBRANCH);
    ASSERT_TRUE(branch);
    EXPECT_TRUE(branch->branchMaySkipAllBodies);
    auto setVars = nodesOfType(eSETVAR);
    ASSERT_EQ(setVars.size(), 2u);
    // setVars[0] is v; the branch leads only to the body's x.
    EXPECT_THAT(branch->branches, ElementsAre(setVars[1]));
    // The if body runs once, so the planner adds no setvar copy.
    EXPECT_EQ(reachableOfType(eSETVAR), 2u);
}

TEST_F(IfStatements, AVarIfElseJumpsOverTheElseBranch)
{
    // The if body ends with a jump over the else body to the end label.
    EXPECT_THAT(compile("var v = 1;\n"
                        "if (v) { var x = 2; } else { var y = 3; }\n"),
                ElementsAre("start3:", "addi R1, R0, 1", "brz R1, else1", "if0:", "addi R2, R0, 2", "jmp end2",
                            "else1:", "addi R3, R0, 3", "end2:", "wwvf", "nop", "end"));
    auto branch = onlyNodeOfType(eBRANCH);
    ASSERT_TRUE(branch);
    // Both bodies exist, so one of them always runs.
    EXPECT_FALSE(branch->branchMaySkipAllBodies);
    auto setVars = nodesOfType(eSETVAR);
    ASSERT_EQ(setVars.size(), 3u);
    EXPECT_THAT(branch->branches, ElementsAre(setVars[1], setVars[2]));
}

TEST_F(IfStatements, AnEmptyElseBranchMaySkipAllBodies)
{
    compile("var v = 1;\n"
            "if (v) { var x = 2; } else {}\n");
    auto branch = onlyNodeOfType(eBRANCH);
    ASSERT_TRUE(branch);
    EXPECT_TRUE(branch->branchMaySkipAllBodies);
    // An empty else adds no entry to branches.
    EXPECT_EQ(branch->branches.size(), 1u);
}

TEST_F(IfStatements, ACompileTimeConditionRunsOnlyTheTakenBody)
{
    // if (1) keeps the cvar change; if (0) does not even look at its body.
    EXPECT_THAT(compile("cvar x = 1;\n"
                        "if (1) { x = 5; }\n"
                        "if (0) { x = 7; nowhere = 1; }\n"
                        "var y = x;\n"),
                ElementsAre("start2:", "addi R1, R0, 5", "wwvf", "nop", "end"));
    EXPECT_THAT(report(), IsEmpty());
}

TEST_F(IfStatements, ACompileTimeIfElseEmitsTheTakenBranchAndKeepsOnlyItsChanges)
{
    // The untaken branch is evaluated first, as a dry run: its register is
    // taken but its code and its cvar change are not kept.
    EXPECT_THAT(compile("cvar x = 1;\n"
                        "if (0) { x = 2; var a = 1; } else { x = 3; var b = 4; }\n"
                        "var y = x;\n"),
                ElementsAre("start0:", "addi R2, R0, 4", "addi R3, R0, 3", "wwvf", "nop", "end"));
    EXPECT_THAT(nodesOfType(eBRANCH), IsEmpty());
}

TEST_F(IfStatements, ACompileTimeIfElseReportsTheErrorsOfBothBranches)
{
    EXPECT_EQ(compileFailure("if (1) {\n"
                             "  one = 1;\n"
                             "} else {\n"
                             "  two = 2;\n"
                             "}\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 4: tried to access unknown variable 'two'",
                                      "E 2: tried to access unknown variable 'one'"));
}

TEST_F(IfStatements, ADryRunInsideADryRunStaysDry)
{
    // The if-else is the first statement of a case that is not selected and
    // runs in the switch scope itself: afterwards that scope must still be a
    // dry run, or the assignment after it would stick.
    EXPECT_THAT(compile("cvar x = 1;\n"
                        "switch (2) {\n"
                        "  case 1: if (1) {} else {}\n"
                        "    x = 9;\n"
                        "  case 2:\n"
                        "}\n"
                        "var y = x;\n"),
                ElementsAre("start0:", "addi R1, R0, 1", "wwvf", "nop", "end"));
}

TEST_F(IfStatements, RunTimeBranchesRefuseCvarChanges)
{
    // A cvar change is refused in the if body and in the else body alike.
    EXPECT_EQ(compileFailure("var v = 1;\n"
                             "cvar c = 0;\n"
                             "if (v) { c = 1; }\n"
                             "if (v) { var a = 1; } else { c = 2; }\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 3: can't modify a cvar variable depending on a var or inside of a repeat loop",
                                      "E 4: can't modify a cvar variable depending on a var or inside of a repeat loop"));
}

TEST_F(IfStatements, ConditionsOfOtherTypesAndUnsupportedJumpsAreErrors)
{
    // A string condition fails both the if and the if-else form.
    EXPECT_EQ(compileFailure("string s = \"a\";\n"
                             "if (s) {}\n"
                             "if (s) {} else {}\n"
                             "continue;\n"
                             "break;\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 2: if expects a var or const argument",
                                      "E 3: if expects a var or const argument",
                                      "E 4: continue statement is not supported",
                                      "E 5: break statement is not supported"));
}

TEST_F(IfStatements, AtAFunctionsDefinitionBothBranchesMustReturn)
{
    // The parameter has no value yet, so the branch taken at the definition
    // says nothing about a call.
    EXPECT_EQ(compileFailure("const f(const p) {\n"
                             "  if (p) { cvar q = 0; } else { return 2; }\n"
                             "}\n"
                             "const g(const p) {\n"
                             "  if (p) { return 1; } else { return 2; }\n"
                             "}\n"
                             "var y = g(1);\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 3: function 'f' reaches end without returning a const"));
}
