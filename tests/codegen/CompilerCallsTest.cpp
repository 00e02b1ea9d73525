/*
 * Checks the diagnostics for calls to functions the compiler doesn't know. It runs whole compiles
 * and reads the messages back through the fixture's report().
 */
#include "CompilerFixture.hpp"

#include <gmock/gmock.h>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;

using BuiltinCalls = CompilerTest;

TEST_F(BuiltinCalls, ACallOfNoKnownFunctionIsAnErrorAtItsLine)
{
    EXPECT_EQ(compileFailure("var x = 1;\n\nfoo(1, x);\nfoo();\nbar(2);\n"), "Compiler error while evaluating sequence");
    // Each bad call is reported at its own source line, and evaluation continues past it. All
    // three errors are therefore listed before the single exception ends the compile.
    EXPECT_THAT(report(), ElementsAre("E 3: foo can't be called with var arguments",
                                      "E 4: called function 'foo' without arguments; string or const arguments "
                                      "expected",
                                      "E 5: calling unknown function 'bar'"));
}

TEST_F(BuiltinCalls, ArgumentsAreEvaluatedBeforeTheCall)
{
    compileFailure("foo(missing);\n");
    // The unknown variable is reported first. The failed argument then leaves foo with no
    // arguments, which brings the second error.
    EXPECT_THAT(report(), ElementsAre("E 1: tried to access unknown variable 'missing'",
                                      "E 1: called function 'foo' without arguments; string or const arguments "
                                      "expected"));
}
