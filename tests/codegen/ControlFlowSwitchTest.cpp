/*
 * Tests how the compiler handles switch statements through the ControlFlowTest fixture. compile
 * yields the emitted assembly lines, compileFailure yields the thrown message, report yields the
 * diagnostics, and nodesOfType or onlyNodeOfType inspect the nodes the last compile built. A var
 * selector must give a chain of compare-and-branch steps, one body per case and jumps to a shared
 * end label. A const or folded selector must emit only the chosen case and keep just that case's
 * cvar changes. Label diagnostics must come out once each, in source order, with their line
 * numbers.
 */
#include "ControlFlowFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SwitchStatements = ControlFlowTest;

// Each compare subtracts a label from v in R1 and branches when the result is zero, so "addi R5,
// R1, -1" then "brz R5, case1" tests v == 1. When no label matches, control falls through to "jmp
// end0" and runs no body.
TEST_F(SwitchStatements, AVarSelectorDispatchesThroughACompareChain)
{
    // Registers: v, the case bodies' a and b, then the chain length, then per
    // case its compare and its wait register.
    EXPECT_THAT(compile("var v = 1;\n"
                        "switch (v) {\n"
                        "  case 1: var a = 1;\n"
                        "  case 2: var b = 2;\n"
                        "}\n"),
                ElementsAre("start3:", "addi R1, R0, 1", "addi R4, R0, 2", "st R4, 26", "addi R5, R1, -1",
                            "brz R5, case1", "addi R7, R1, -2", "brz R7, case2", "nop", "jmp end0", "case1:",
                            "addi R6, R0, 0", "addiu R6, R6, 131072", "wtrig R6, R6", "addi R2, R0, 1", "jmp end0",
                            "case2:", "addi R8, R0, 0", "addiu R8, R8, 131072", "wtrig R8, R8", "addi R3, R0, 2",
                            "jmp end0", "end0:", "wwvf", "nop", "end"));
    // A valid run-time switch gives no warnings at all.
    EXPECT_THAT(report(), IsEmpty());

    // With no default the chain's exit skips every body, so the single branch node must say that
    // no case may run.
    auto branch = onlyNodeOfType(eBRANCH);
    ASSERT_TRUE(branch);
    EXPECT_TRUE(branch->branchMaySkipAllBodies);
    // The three SETVAR nodes are v's, a's and b's. The branch's targets must be the two case
    // bodies' nodes, in case order, and not v's.
    auto setVars = nodesOfType(eSETVAR);
    ASSERT_EQ(setVars.size(), 3u);
    EXPECT_THAT(branch->branches, ElementsAre(setVars[1], setVars[2]));

    // The jumps out of the case bodies must survive the optimiser; the
    // chain's own jumps may go.
    // The records gave their commands to the compile's result, one for each
    // record that is not empty, in order.
    std::vector<bool> kept;
    // Each non-empty record in the program gave one command to lastCommands, in order, so the
    // index next pairs a record with its command.
    std::size_t next = 0;
    for (const auto& entry : probe().program()) {
        if (entry.isEmpty()) {
            continue;
        }
        // Fails the test, rather than reading past the end, if there are more non-empty records
        // than commands.
        ASSERT_LT(next, lastCommands.size());
        const std::string text = lastCommands[next++].toString(false);
        // Keeps jumps to end0 but not the "end0:" label itself, which has a ':'. That leaves the
        // chain's exit jump and one jump per case body.
        if (text.find("end0") != std::string::npos && text.find(':') == std::string::npos) {
            kept.push_back(entry.disableOpt);
        }
    }
    // Only the chain's exit jump may be optimised away; the two body exits are marked to be kept.
    EXPECT_THAT(kept, ElementsAre(false, true, true));
}

TEST_F(SwitchStatements, ADefaultTakesTheChainsExit)
{
    // A default replaces the chain's exit: "jmp default2" is emitted where the test above emitted
    // "jmp end0". The default body then ends with "jmp end0" like any case.
    const auto lines = compile("var v = 1;\n"
                               "switch (v) {\n"
                               "  case 1: var a = 1;\n"
                               "  default: var d = 2;\n"
                               "}\n");
    EXPECT_THAT(lines, ElementsAre("start3:", "addi R1, R0, 1", "addi R4, R0, 2", "st R4, 26", "addi R5, R1, -1",
                                   "brz R5, case1", "nop", "jmp default2", "case1:", "addi R6, R0, 0",
                                   "addiu R6, R6, 131072", "wtrig R6, R6", "addi R2, R0, 1", "jmp end0", "default2:",
                                   "addi R7, R0, 0", "addiu R7, R7, 131072", "wtrig R7, R7", "addi R3, R0, 2",
                                   "jmp end0", "end0:", "wwvf", "nop", "end"));
    auto branch = onlyNodeOfType(eBRANCH);
    ASSERT_TRUE(branch);
    // With a default some body always runs, so the flag is false, and both case 1 and the default
    // are branch targets.
    EXPECT_FALSE(branch->branchMaySkipAllBodies);
    EXPECT_EQ(branch->branches.size(), 2u);
}

TEST_F(SwitchStatements, ACompileTimeSelectorEmitsOnlyTheSelectedCase)
{
    struct Case {
        const char* selector;
        std::vector<std::string> code;
    };
    // a, b, c and d take R1 to R4 whether or not their case is selected.
    const Case cases[] = {
        {"2", {"addi R2, R0, 2"}},
        {"7", {"addi R4, R0, 4"}},
    };
    // Selector 2 matches case 2, so only b's line is emitted. Selector 7 matches no label, so the
    // default's d line is emitted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selector);
        std::vector<std::string> expected{"start0:"};
        expected.insert(expected.end(), c.code.begin(), c.code.end());
        expected.insert(expected.end(), {"wwvf", "nop", "end"});
        // The expected lines are "start0:", the chosen body and then the common tail.
        EXPECT_EQ(compile(std::string("switch (") + c.selector +
                          ") {\n"
                          "  case 1: var a = 1;\n"
                          "  case 2: var b = 2;\n"
                          "  case 3: var c = 3;\n"
                          "  default: var d = 4;\n"
                          "}\n"),
                  expected);
        // A compile-time choice leaves no branch node behind.
        EXPECT_THAT(nodesOfType(eBRANCH), IsEmpty());
    }

    // With no match and no default, nothing from the switch is emitted.
    EXPECT_THAT(compile("switch (7) { case 1: var a = 1; }\n"), ElementsAre("start0:", "wwvf", "nop", "end"));
}

TEST_F(SwitchStatements, EveryStatementOfTheSelectedCaseKeepsItsCvarChanges)
{
    // Case 2 is chosen and both of its statements apply, so y reads 21. There is no fall-through:
    // the default's k = 30 is not applied after case 2.
    EXPECT_THAT(compile("cvar k = 0;\n"
                        "switch (2) {\n"
                        "  case 1: k = 10;\n"
                        "    k = 11;\n"
                        "  case 2: k = 20;\n"
                        "    k = 21;\n"
                        "  default: k = 30;\n"
                        "}\n"
                        "var y = k;\n"),
                ElementsAre("start0:", "addi R1, R0, 21", "wwvf", "nop", "end"));

    // With no match, the default runs, and its second statement leaves k at 31.
    EXPECT_THAT(compile("cvar k = 0;\n"
                        "switch (5) {\n"
                        "  case 1: k = 10;\n"
                        "  default: k = 30;\n"
                        "    k = 31;\n"
                        "}\n"
                        "var y = k;\n"),
                ElementsAre("start0:", "addi R1, R0, 31", "wwvf", "nop", "end"));
}

// The default may stand before, between or after the cases; only the case that is chosen changes
// k.
TEST_F(SwitchStatements, OnlyTheChosenCaseKeepsItsCvarChangesWhereverTheDefaultStands)
{
    struct Case {
        const char* name;
        const char* body;
        const char* kept;
    };
    // k starts at 0; the selector is 2.
    const Case cases[] = {
        {"default first, match later", "default: k = 30; case 1: k = 10; case 2: k = k + 20;", "addi R1, R0, 20"},
        {"default between", "case 1: k = 10; default: k = 30; case 2: k = k + 20;", "addi R1, R0, 20"},
        {"default first, no match", "default: k = k + 30; case 1: k = 10; case 3: k = 20;", "addi R1, R0, 30"},
        {"label from a const", "default: k = 30; case TWO: k = k + 20;", "addi R1, R0, 20"},
    };
    // In each row, k = k + 20 or k = k + 30 reads k as 0. That shows no statement of a case not
    // taken has set k before the chosen case runs: 0 + 20 gives 20 and 0 + 30 gives 30. The TWO
    // row shows a label taken from a const matches like a literal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(compile(std::string("const TWO = 2;\n"
                                        "cvar k = 0;\n"
                                        "switch (2) {\n") +
                            c.body +
                            "\n}\n"
                            "var y = k;\n"),
                    ElementsAre("start0:", c.kept, "wwvf", "nop", "end"));
        EXPECT_THAT(report(), IsEmpty());
    }
}

TEST_F(SwitchStatements, LookingAheadForTheChosenCaseReportsEachLabelOnceInOrder)
{
    EXPECT_EQ(compileFailure("cvar k = 0;\n"
                             "switch (2) {\n"
                             "  default: k = 30;\n"
                             "    nowhere = 1;\n"
                             "  case 2.5: k = 20;\n"
                             "  case -1: k = 10;\n"
                             "  case 2: var z = 40;\n"
                             "}\n"
                             "var y = k;\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 4: tried to access unknown variable 'nowhere'",
                                      "W 5: case should be a natural number, gets rounded from 2.5 to 2",
                                      "E 6: case has to be a positive natural number, -1 not valid",
                                      "E 7: redefined case 2"));
}

TEST_F(SwitchStatements, AFractionalCaseIsRoundedDown)
{
    // 2.5 rounds down to 2 and so matches selector 2. a's body is emitted, and the only diagnostic
    // is the rounding warning.
    EXPECT_THAT(compile("switch (2) { case 2.5: var a = 1; }\n"),
                ElementsAre("start0:", "addi R1, R0, 1", "wwvf", "nop", "end"));
    EXPECT_THAT(report(), ElementsAre("W 1: case should be a natural number, gets rounded from 2.5 to 2"));
}

TEST_F(SwitchStatements, CaseLabelErrors)
{
    EXPECT_EQ(compileFailure("var v = 1;\n"
                             "switch (v) {\n"
                             "  case 2: var a = 1;\n"
                             "  case 2: var b = 1;\n"
                             "  case 2.5: var c = 1;\n"
                             "  default: var d = 1;\n"
                             "  default: var e = 1;\n"
                             "  case v: var f = 1;\n"
                             "  case 3: nowhere = 1;\n"
                             "}\n"),
              "Compiler error while evaluating sequence");
    // Each label is checked on its own and the body goes on after every one.
    EXPECT_THAT(report(), ElementsAre("E 4: redefined case 2",
                                      "W 5: case should be a natural number, gets rounded from 2.5 to 2",
                                      "E 5: redefined case 2",
                                      "E 7: redefined default case",
                                      "E 8: case needs to be a const",
                                      "E 9: tried to access unknown variable 'nowhere'"));
}

TEST_F(SwitchStatements, AStatementBeforeTheFirstCaseEndsTheBody)
{
    EXPECT_EQ(compileFailure("var v = 1;\n"
                             "switch (v) {\n"
                             "  var a = 1;\n"
                             "  case 1: nowhere = 1;\n"
                             "}\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 2: required to define a case before any statement"));
}

TEST_F(SwitchStatements, AnEmptySwitchIsIgnoredWithAWarning)
{
    // Both the var and the const form are dropped, each with its own warning. v's initialisation
    // is still emitted.
    EXPECT_THAT(compile("var v = 1;\n"
                        "switch (v) {}\n"
                        "switch (1) {}\n"),
                ElementsAre("start0:", "addi R1, R0, 1", "wwvf", "nop", "end"));
    EXPECT_THAT(report(),
                ElementsAre("W 2: switch statement contains no case statements and will, therefore, be ignored",
                            "W 3: switch statement contains no case statements and will, therefore, be ignored"));
}

TEST_F(SwitchStatements, SelectorsOfOtherTypesAreErrors)
{
    // A string selector is refused; only var and const selectors are allowed.
    EXPECT_EQ(compileFailure("string s = \"a\";\n"
                             "switch (s) { case 1: var a = 1; }\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 2: switch expects a var or const argument"));
}

TEST_F(SwitchStatements, RunTimeCasesRefuseCvarChanges)
{
    // A case chosen at run time may not assign a cvar, because the value would depend on v.
    EXPECT_EQ(compileFailure("var v = 1;\n"
                             "cvar c = 0;\n"
                             "switch (v) {\n"
                             "  case 1: c = 1;\n"
                             "}\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(),
                ElementsAre("E 4: can't modify a cvar variable depending on a var or inside of a repeat loop"));
}

TEST_F(SwitchStatements, ACaseOutsideASwitchEndsTheCompile)
{
    // A case with no switch gives "Error in sequence", not the "Compiler error while evaluating
    // sequence" message the other failures give.
    EXPECT_EQ(compileFailure("var v = 1;\n"
                             "case 3: var x = 1;\n"),
              "Error in sequence");
    EXPECT_THAT(report(), ElementsAre("E 2: case should only be called out of a switch statment"));
}

// 6 & 3 is binary 110 & 011 = 010, which is 2. This integer must match the literal 2 and pick a's
// body.
TEST_F(SwitchStatements, AFoldedIntegerSelectorMatchesANumberLiteralCase)
{
    // 6 & 3 folds to the integer 2; the case literal is a real number.
    EXPECT_THAT(compile("switch (6 & 3) { case 2: var a = 1; default: var b = 2; }\n"),
                ElementsAre("start0:", "addi R1, R0, 1", "wwvf", "nop", "end"));
}

TEST_F(SwitchStatements, TheStatementsAfterABadLabelAreCheckedButBelongToNoCase)
{
    EXPECT_EQ(compileFailure("var v = 1;\n"
                             "switch (v) {\n"
                             "  case -1: var c = 1;\n"
                             "    nowhere = 2;\n"
                             "  case 1: alsoNowhere = 3;\n"
                             "}\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 3: case has to be a positive natural number, -1 not valid",
                                      "E 4: tried to access unknown variable 'nowhere'",
                                      "E 5: tried to access unknown variable 'alsoNowhere'"));
}

TEST_F(SwitchStatements, ACaseReturnsWhenAnyOfItsStatementsReturns)
{
    // At its definition f's switch must return on every path; case 1 returns
    // in its second statement.
    EXPECT_THAT(compile("const f(const p) {\n"
                        "  switch (p) {\n"
                        "    case 1: cvar q = 1;\n"
                        "      return 2;\n"
                        "    default: return 3;\n"
                        "  }\n"
                        "}\n"
                        "var y = f(1);\n"
                        "var z = f(4);\n"),
                ElementsAre("start2:", "jmp ret0", "ret0:", "addi R1, R0, 2", "jmp ret1", "ret1:", "addi R2, R0, 3",
                            "wwvf", "nop", "end"));
    // No missing-return diagnostic: a return in a later statement of the case counts for the whole
    // case.
    EXPECT_THAT(report(), IsEmpty());
}

// An if in a case that a compile-time switch does not take still checks the
// vars its condition reads: the dry run belongs to the switch's scope, not to
// the scope of the condition.
TEST_F(SwitchStatements, StatementsOfACaseNotTakenStillCheckTheirReads)
{
    // s is 1, so case 2 is not taken, but its if condition still reads x, which was declared
    // without a value.
    EXPECT_EQ(compileFailure("var x;\n"
                             "const s = 1;\n"
                             "switch (s) {\n"
                             "  case 2: if (x > 0) { x = 1; }\n"
                             "}\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 4: tried to access uninitialized variable 'x'",
                                      "E 4: can't compare data type notype with const",
                                      "E 4: if expects a var or const argument"));
}
