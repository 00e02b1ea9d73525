#include "ControlFlowFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Loops = ControlFlowTest;

// ---------------------------------------------------------------- while

TEST_F(Loops, AVarWhileTestsAtTheTopAndJumpsBack)
{
    EXPECT_THAT(compile("var v = 1;\n"
                        "while (v) { var x = 5; }\n"),
                ElementsAre("start3:", "addi R1, R0, 1", "while0:", "brz R1, end2", "loop1:", "addi R2, R0, 5",
                            "jmp while0", "end2:", "wwvf", "nop", "end"));
    auto loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->loopBodyRunsAtLeastOnce);
    auto setVars = nodesOfType(eSETVAR);
    ASSERT_EQ(setVars.size(), 2u);
    EXPECT_EQ(bodyStart(loop), setVars[1]);
    // And the planner's copy of the body's setvar at the body's head.
    EXPECT_EQ(reachableOfType(eSETVAR), 3u);
}

TEST_F(Loops, NestedLoopsGetAFewSetvarCopiesEachNotOnePerSetvarInside)
{
    // Twelve nested loops, each setting x: the loop k levels out holds k + 1
    // setvars of x, but a load sees only the lowest copy of a register and
    // the two on top, so no loop's head gathers more than three.
    constexpr int kDepth = 12;
    std::string source = "var x = 0;\n";
    for (int k = 0; k < kDepth; ++k) {
        source += "while (x < " + std::to_string(k + 10) + ") {\nx += 1;\n";
    }
    source += std::string(kDepth, '}') + "\n";
    compile(source);
    EXPECT_THAT(report(), IsEmpty());
    const auto originals = nodesOfType(eSETVAR);
    ASSERT_EQ(originals.size(), static_cast<std::size_t>(kDepth + 1));
    std::size_t copies = 0;
    for (const auto& loop : nodesOfType(eLOOP)) {
        std::size_t atHead = 0;
        for (auto node = loop->loop; node && node->type == eSETVAR && !isPlaceholderNode(node); node = node->next) {
            EXPECT_EQ(node->indexOffsetReg, originals.front()->indexOffsetReg);
            ++atHead;
        }
        EXPECT_GE(atHead, 1u);
        EXPECT_LE(atHead, 3u);
        copies += atHead;
    }
    // Three for each loop but the two innermost, which hold two and one.
    EXPECT_EQ(copies, static_cast<std::size_t>(3 * (kDepth - 2) + 2 + 1));
    EXPECT_EQ(reachableOfType(eSETVAR), originals.size() + copies);
}

TEST_F(Loops, AConstWhileIsARunTimeLoopWithoutOrWithAnImmediateExit)
{
    EXPECT_THAT(compile("while (1) { var x = 5; }\n"),
                ElementsAre("start3:", "while0:", "loop1:", "addi R1, R0, 5", "jmp while0", "end2:", "wwvf", "nop",
                            "end"));
    auto loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->loopBodyRunsAtLeastOnce);

    EXPECT_THAT(compile("while (0) { var x = 5; }\n"),
                ElementsAre("start3:", "while0:", "jmp end2", "loop1:", "addi R1, R0, 5", "jmp while0", "end2:",
                            "wwvf", "nop", "end"));
    loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->loopBodyRunsAtLeastOnce);
}

TEST_F(Loops, ACvarWhileIsUnrolled)
{
    EXPECT_THAT(compile("cvar c = 1;\n"
                        "while (c) { var x = 1; c = 0; }\n"),
                ElementsAre("start1:", "while0:", "addi R1, R0, 1", "wwvf", "nop", "end"));
    EXPECT_THAT(nodesOfType(eLOOP), IsEmpty());

    EXPECT_THAT(compile("cvar c = 0;\n"
                        "while (c) { var x = 1; }\n"),
                ElementsAre("start1:", "while0:", "wwvf", "nop", "end"));
}

// Three passes: the first and the last make a graph node, the middle one
// none. Every pass's node must stay reachable from the program's root.
TEST_F(Loops, UnrolledPassesAfterAPassWithoutNodesStayInTheGraph)
{
    const std::string stateMachine =
        "cvar p1 = 1;\n"
        "cvar p2 = 0;\n"
        "cvar go = 1;\n"
        "%LOOP%\n"
        "  if (p1) { var x = 1; p1 = 0; p2 = 1; }\n"
        "  else { if (p2) { p2 = 0; } else { var y = 2; go = 0; } }\n"
        "%END%\n";
    struct Case {
        const char* name;
        const char* head;
        const char* tail;
    };
    const Case loops[] = {
        {"while", "while (go) {", "}"},
        {"for", "for (; go; ) {", "}"},
        {"do-while", "do {", "} while (go);"},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop.name);
        std::string source = stateMachine;
        source.replace(source.find("%LOOP%"), 6, loop.head);
        source.replace(source.find("%END%"), 5, loop.tail);
        compile(source);
        EXPECT_THAT(report(), IsEmpty());
        EXPECT_THAT(nodesOfType(eLOOP), IsEmpty());
        // x and y, the only setvar placeholders left in the program.
        EXPECT_EQ(nodesOfType(eSETVAR).size(), 2u);
        EXPECT_EQ(reachableOfType(eSETVAR), 2u);
    }
}

TEST_F(Loops, RunTimeLoopBodiesRefuseCvarChanges)
{
    const char* sources[] = {
        "var v = 1;\ncvar c = 0;\nwhile (v) { c = 1; }\n",
        "var v = 1;\ncvar c = 0;\ndo { c = 1; } while (v);\n",
        "var v = 1;\ncvar c = 0;\nfor (; v; ) { c = 1; }\n",
        // The increment of a run-time loop belongs to the loop too.
        "var v = 1;\ncvar c = 0;\nfor (; v; c = 1) { }\n",
        "cvar c = 0;\nrepeat (3) { var x = 1; c = 1; }\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        EXPECT_EQ(compileFailure(source), "Compiler error while evaluating sequence");
        ASSERT_EQ(compiler().getMessages().size(), 1u);
        EXPECT_EQ(compiler().getMessages()[0].text,
                  "can't modify a cvar variable depending on a var or inside of a repeat loop");
    }
}

// ---------------------------------------------------------------- for

TEST_F(Loops, AnEndlessForRunsItsBodyAtLeastOnce)
{
    EXPECT_THAT(compile("for (;;) { var x = 1; }\n"),
                ElementsAre("start3:", "for0:", "body1:", "addi R1, R0, 1", "jmp for0", "end2:", "wwvf", "nop",
                            "end"));
    auto loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->loopBodyRunsAtLeastOnce);
}

TEST_F(Loops, AVarForLoopChainsItsPartsIntoTheLoopBody)
{
    EXPECT_THAT(compile("var i = 0;\n"
                        "for (i = 1; i; i = 0) { var x = 1; }\n"),
                ElementsAre("start3:", "addi R1, R0, 0", "addi R1, R0, 1", "for0:", "brz R1, end2", "body1:",
                            "addi R2, R0, 1", "addi R1, R0, 0", "jmp for0", "end2:", "wwvf", "nop", "end"));
    auto loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->loopBodyRunsAtLeastOnce);
    // setvar nodes: i = 0, the initializer, the body's x, the increment.
    auto setVars = nodesOfType(eSETVAR);
    ASSERT_EQ(setVars.size(), 4u);
    const auto& initializer = setVars[1];
    const auto& body = setVars[2];
    const auto& increment = setVars[3];
    EXPECT_EQ(bodyStart(loop), initializer);
    EXPECT_EQ(initializer->next, increment);
    EXPECT_EQ(increment->next, body);
    // The parts evaluated outside the body take the loop's place in the list.
    EXPECT_EQ(initializer->asmId, loop->asmId);
    EXPECT_EQ(increment->asmId, loop->asmId);
    // And the planner's copies of the three setvars of the body.
    EXPECT_EQ(reachableOfType(eSETVAR), 7u);
}

TEST_F(Loops, AnUnrolledForRunsTheIncrementOnlyAfterEachPass)
{
    // First pass: b is 0, so x is declared; the increment sets b; second
    // pass: b is 1 and ends the loop.
    EXPECT_THAT(compile("cvar a = 1;\n"
                        "cvar b = 0;\n"
                        "for (; a; b = 1) {\n"
                        "  if (b) { a = 0; } else { var x = 1; }\n"
                        "}\n"),
                ElementsAre("start1:", "addi R1, R0, 1", "wwvf", "nop", "end"));
    EXPECT_THAT(report(), IsEmpty());
}

// ---------------------------------------------------------------- do-while

TEST_F(Loops, AVarDoWhileTestsAtTheBottom)
{
    EXPECT_THAT(compile("var v = 1;\n"
                        "do { var x = 1; } while (v);\n"),
                ElementsAre("start3:", "addi R1, R0, 1", "do0:", "addi R2, R0, 1", "while1:", "brnz R1, do0", "end2:",
                            "wwvf", "nop", "end"));
    auto loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->loopBodyRunsAtLeastOnce);
    EXPECT_EQ(bodyStart(loop), nodesOfType(eSETVAR).at(1));
}

TEST_F(Loops, ACvarDoWhileRunsItsBodyAtLeastOnce)
{
    const char* sources[] = {
        "cvar c = 1;\ndo { var x = 1; c = 0; } while (c);\n",
        "cvar c = 0;\ndo { var x = 1; } while (c);\n",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        EXPECT_THAT(compile(source), ElementsAre("start3:", "do0:", "addi R1, R0, 1", "while1:", "wwvf", "nop", "end"));
        EXPECT_THAT(nodesOfType(eLOOP), IsEmpty());
    }
}

// ---------------------------------------------------------------- repeat

TEST_F(Loops, RepeatCountsThatUnroll)
{
    struct Case {
        const char* count;
        std::vector<std::string> code;
    };
    // The counter register R1 is taken even when the loop unrolls.
    const Case cases[] = {
        {"0", {}},
        {"0.5", {}},
        {"1", {"addi R2, R0, 7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::string> expected{"start0:"};
        expected.insert(expected.end(), c.code.begin(), c.code.end());
        expected.insert(expected.end(), {"wwvf", "nop", "end"});
        // A count of 0 never looks at the body.
        const std::string body = std::string(c.count) == "1" ? "var x = 7;" : "nowhere = 1;";
        EXPECT_EQ(compile(std::string("repeat (") + c.count + ") { " + body + " }\n"), expected);
        EXPECT_THAT(report(), IsEmpty());
        EXPECT_THAT(nodesOfType(eLOOP), IsEmpty());
    }
}

TEST_F(Loops, ARepeatWhoseBodyOnlyComputesIsUnrolled)
{
    EXPECT_THAT(compile("cvar k = 0;\n"
                        "repeat (4) { k = 2; }\n"
                        "var y = k;\n"),
                ElementsAre("start0:", "addi R2, R0, 2", "wwvf", "nop", "end"));
}

TEST_F(Loops, ARepeatWhoseBodyEmitsCodeCountsOnARegister)
{
    EXPECT_THAT(compile("repeat (4) { var x = 1; }\n"),
                ElementsAre("start1:", "addi R1, R0, 4", "loop0:", "addi R3, R0, 1", "addi R1, R1, -1",
                            "brgz R1, loop0", "wwvf", "nop", "end"));
    auto loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->loopBodyRunsAtLeastOnce);
    EXPECT_EQ(bodyStart(loop), onlyNodeOfType(eSETVAR));

    // Above the unroll limit there is no trial, even for an empty body.
    EXPECT_THAT(compile("repeat (200000) { }\n"),
                ElementsAre("start1:", "addi R1, R0, 200000", "loop0:", "addi R1, R1, -1", "brgz R1, loop0", "wwvf",
                            "nop", "end"));
}

TEST_F(Loops, AVarRepeatCountIsTestedForZero)
{
    EXPECT_THAT(compile("var n = 3;\n"
                        "repeat (n) { var x = 1; }\n"),
                ElementsAre("start2:", "addi R1, R0, 3", "addi R2, R1, 0", "brz R2, end1", "loop0:", "addi R3, R0, 1",
                            "addi R2, R2, -1", "brgz R2, loop0", "end1:", "wwvf", "nop", "end"));
    auto loop = onlyNodeOfType(eLOOP);
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->loopBodyRunsAtLeastOnce);
}

TEST_F(Loops, ARepeatCountOfAnotherClassIsAnError)
{
    EXPECT_EQ(compileFailure("string s = \"a\";\n"
                             "repeat (s) { var x = 1; }\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 2: repeat expects a var or const argument"));
}

// ---------------------------------------------------------------- unrolling

TEST_F(Loops, CountedCvarLoopsEmitTheirBodyOncePerPass)
{
    struct Case {
        const char* source;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"for (cvar i = 0; i < 3; i = i + 1) { var x = 1; }\n",
         {"start1:", "addi R1, R0, 1", "addi R2, R0, 1", "addi R3, R0, 1", "wwvf", "nop", "end"}},
        {"cvar i = 0;\nwhile (i < 3) { var x = 1; i = i + 1; }\n",
         {"start1:", "while0:", "addi R1, R0, 1", "addi R2, R0, 1", "addi R3, R0, 1", "wwvf", "nop", "end"}},
        {"cvar i = 0;\ndo { var x = 1; i = i + 1; } while (i < 3);\n",
         {"start3:", "do0:", "addi R1, R0, 1", "while1:", "addi R2, R0, 1", "addi R3, R0, 1", "wwvf", "nop",
          "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(compile(c.source), c.lines);
        EXPECT_THAT(nodesOfType(eLOOP), IsEmpty());
        EXPECT_THAT(report(), IsEmpty());
    }
}

TEST_F(Loops, ACvarDoWhileTestsAfterEachPass)
{
    EXPECT_THAT(compile("cvar c = 0;\n"
                        "do { var x = 1; c = c + 1; } while (c < 1);\n"),
                ElementsAre("start3:", "do0:", "addi R1, R0, 1", "while1:", "wwvf", "nop", "end"));
}

// With a limit of M passes counted from 0, the pass with index M + 1 fails
// after its body: M + 1 passes compile, M + 2 do not. The do-while's first
// pass comes before the counted ones.
TEST_F(Loops, UnrollingStopsAfterTheLimit)
{
    config.maxUnroll = 4;
    struct Case {
        const char* loop;
        int passesThatCompile;
    };
    const Case cases[] = {
        {"for (cvar i = 0; i < %N%; i = i + 1) { var x = 1; }\n", 5},
        {"cvar i = 0;\nwhile (i < %N%) { i = i + 1; }\n", 5},
        {"cvar i = 0;\ndo { i = i + 1; } while (i < %N%);\n", 6},
    };
    auto withPasses = [](std::string source, int passes) {
        source.replace(source.find("%N%"), 3, std::to_string(passes));
        return source;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop);
        compile(withPasses(c.loop, c.passesThatCompile));
        EXPECT_THAT(report(), IsEmpty());
        EXPECT_EQ(compileFailure(withPasses(c.loop, c.passesThatCompile + 1)),
                  "Compiler error while evaluating sequence");
        ASSERT_EQ(compiler().getMessages().size(), 1u);
        EXPECT_EQ(compiler().getMessages()[0].text,
                  "too many iterations to unroll this loop, use a const variable for infinite loop or a var variable "
                  "for this many iterations");
    }
}

TEST_F(Loops, TheDefaultLimitAllows131073Passes)
{
    EXPECT_THAT(compile("cvar i = 0;\n"
                        "while (i < 131073) { i = i + 1; }\n"
                        "var y = i;\n"),
                ElementsAre("start1:", "while0:", "addi R1, R0, 131073", "wwvf", "nop", "end"));
    EXPECT_EQ(compileFailure("cvar i = 0;\n"
                             "while (i < 131074) { i = i + 1; }\n"),
              "Compiler error while evaluating sequence");
}

TEST_F(Loops, UnrolledLoopsStopOnceTheProgramHasAnError)
{
    // Without the stop, the outer loops would unroll the failing inner loop
    // ten thousand times over, until memory ran out.
    EXPECT_EQ(compileFailure("for (cvar a = 0; a < 100; a++) {\n"
                             "  for (cvar b = 0; b < 100; b++) {\n"
                             "    cvar i = 1;\n"
                             "    while (i) { }\n"
                             "  }\n"
                             "}\n"),
              "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 4: too many iterations to unroll this loop, use a const variable for "
                                      "infinite loop or a var variable for this many iterations"));

    // The same holds for repeat and do-while around a loop that fails.
    for (const char* outer : {"repeat (1000) { %BODY% }", "cvar k = 0; do { k++; %BODY% } while (k < 1000);"}) {
        SCOPED_TRACE(outer);
        std::string source = outer;
        source.replace(source.find("%BODY%"), 6, "cvar j = 1; while (j) { }");
        EXPECT_EQ(compileFailure(source), "Compiler error while evaluating sequence");
    }
}

// Each loop stays within the per-loop limit, but together their passes are
// bounded per compile: 100 times the limit. The error names the loop whose
// pass goes over the budget.
TEST_F(Loops, NestedUnrolledLoopsShareOneBudgetOfPasses)
{
    config.maxUnroll = 4;  // 5 passes per loop, 400 passes per compile
    struct Case {
        const char* source;
        const char* failure;  // empty: compiles
    };
    const std::string tooMany =
        "too many iterations to unroll this loop, use a const variable for infinite loop or a var variable for "
        "this many iterations";
    const Case cases[] = {
        // 5 + 25 + 125 passes
        {"cvar i; cvar j; cvar k;\nfor (i = 0; i < 5; i++) {\n  for (j = 0; j < 5; j++) {\n"
         "    for (k = 0; k < 5; k++) { }\n  }\n}\n",
         ""},
        // 5 + 25 + 125 + 625 passes: the third loop's 401st pass crosses the budget
        {"cvar i; cvar j; cvar k; cvar m;\nfor (i = 0; i < 5; i++) {\n  for (j = 0; j < 5; j++) {\n"
         "    for (k = 0; k < 5; k++) {\n      for (m = 0; m < 5; m++) { }\n    }\n  }\n}\n",
         "E 4: "},
        // an empty repeat body unrolls after a trial run of it: 4 + 24 + 124 + 624 passes
        {"repeat (4) {\n  repeat (4) {\n    repeat (4) {\n      repeat (4) { }\n    }\n  }\n}\n", "E 4: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        if (std::string(c.failure).empty()) {
            compile(c.source);
            EXPECT_THAT(report(), IsEmpty());
        } else {
            EXPECT_EQ(compileFailure(c.source), "Compiler error while evaluating sequence");
            EXPECT_THAT(report(), ElementsAre(c.failure + tooMany));
        }
    }
    // The budget belongs to one compile: the next starts afresh.
    compile(cases[0].source);
    EXPECT_THAT(report(), IsEmpty());
}

TEST_F(Loops, AnUnrolledForEvaluatesItsInitializerOnceAndKeepsItsCode)
{
    // j starts at 5: five passes.
    EXPECT_THAT(compile("cvar j = 0;\n"
                        "for (j = j + 5; j < 10; j = j + 1) { var x = 1; }\n"),
                ElementsAre("start1:", "addi R1, R0, 1", "addi R2, R0, 1", "addi R3, R0, 1", "addi R4, R0, 1",
                            "addi R5, R0, 1", "wwvf", "nop", "end"));
    // The var initializer runs once, before the passes.
    EXPECT_THAT(compile("var n;\n"
                        "cvar c = 1;\n"
                        "for (n = 7; c; c = 0) { var x = 1; }\n"),
                ElementsAre("start1:", "addi R1, R0, 7", "addi R2, R0, 1", "wwvf", "nop", "end"));
    EXPECT_THAT(report(), IsEmpty());
}

TEST_F(Loops, AReturnInAnUnrolledPassEndsTheLoop)
{
    EXPECT_THAT(compile("const f() {\n"
                        "  cvar i = 0;\n"
                        "  while (i < 5) {\n"
                        "    if (i == 2) { return i; }\n"
                        "    i = i + 1;\n"
                        "  }\n"
                        "  return 9;\n"
                        "}\n"
                        "const g() {\n"
                        "  for (cvar i = 0; i < 5; i = i + 1) { if (i == 3) { return i; } }\n"
                        "  return 9;\n"
                        "}\n"
                        "var y = f();\n"
                        "var z = g();\n"),
                ElementsAre("start20:", "while10:", "jmp ret9", "ret9:", "addi R1, R0, 2", "jmp ret14", "ret14:",
                            "addi R2, R0, 3", "wwvf", "nop", "end"));
    EXPECT_THAT(report(), IsEmpty());
}

TEST_F(Loops, ARepeatTrialLeavesTheCvarsAlone)
{
    // The body runs once as a trial and four times for real.
    EXPECT_THAT(compile("cvar k = 0;\n"
                        "repeat (4) { k = k + 1; }\n"
                        "var y = k;\n"),
                ElementsAre("start0:", "addi R2, R0, 4", "wwvf", "nop", "end"));
}

TEST_F(Loops, ANegativeRepeatCountIsAnError)
{
    EXPECT_EQ(compileFailure("repeat (-1) { var x = 1; }\n"), "Compiler error while evaluating sequence");
    EXPECT_THAT(report(), ElementsAre("E 1: repeat only accepts non-negative number of repetitions"));
}
