/*
 * Tests how the compiler expands user-defined functions. Each call is inlined with fresh registers
 * and a return label of its own, const functions fold per call, a call takes the earliest
 * definition its arguments match, and refused definitions, calls and returns produce exact report
 * lines. The fixture adds two helpers over CompilerTest. generated() trims the compiled listing to
 * the function-relevant records, and expectFailures() runs each refused program on a new Compiler
 * and compares both the thrown text and the formatted messages. Some tests also use probe() or
 * CompilerProbe to check that the return-label stack is empty afterwards and where main's entry
 * node lies.
 */
#include "CompilerFixture.hpp"

#include "asm/Node.hpp"
#include "asm/NodeType.hpp"
#include "frontend/Expression.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/StaticResources.hpp"

#include <gmock/gmock.h>

#include <algorithm>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One refused program. The name is used as the trace label, and the report holds lines formatted
// as "E|W line: text". The failure text defaults to the sequence-evaluation error; the recursion
// and return-outside-a-function cases override it.
struct FailingProgram {
    const char* name;
    const char* source;
    std::vector<std::string> report;
    const char* failure = "Compiler error while evaluating sequence";
};

}  // namespace

class UserFunctions : public CompilerTest {
protected:
    // The records from the start label to the closing wwvf, without the
    // start sync that the wave stage puts behind the label.
    std::vector<std::string> generated(const std::string& source)
    {
        const auto lines = compile(source);
        // rfind(prefix, 0) == 0 is a prefix test. If no line starts with "start", first is end and
        // the result is empty.
        auto first = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.rfind("start", 0) == 0; });
        // The search starts at first, so a wwvf before the label is ignored, and the wwvf itself
        // is left out.
        auto last = std::find(first, lines.end(), "wwvf");
        std::vector<std::string> code;
        for (auto it = first; it != last; ++it) {
            // Only the record directly after the label is dropped, and only when it stores from
            // R0. Any other record in that place is kept.
            if (it == first + 1 && it->rfind("st R0, ", 0) == 0) {
                continue;
            }
            code.push_back(*it);
        }
        return code;
    }

    // Each program on a compiler of its own; its report and failure text.
    void expectFailures(const std::vector<FailingProgram>& programs)
    {
        for (const auto& program : programs) {
            SCOPED_TRACE(program.name);
            // A new compiler per program keeps definitions and messages from leaking between
            // cases.
            Compiler compiler(config, constants, front);
            // This stays empty when compile does not throw, so the comparison with program.failure
            // then fails.
            std::string failure;
            try {
                compiler.compile(program.source);
            } catch (const CompilerException& e) {
                failure = e.what();
            }
            EXPECT_EQ(failure, program.failure);
            std::vector<std::string> lines;
            for (const auto& message : compiler.getMessages()) {
                // Every message type other than eERROR prints as "W".
                lines.push_back(std::string(message.type == CompilerMessage::eERROR ? "E " : "W ") +
                                std::to_string(message.line) + ": " + message.text);
            }
            EXPECT_EQ(lines, program.report);
        }
    }
};

// ---------------------------------------------------------------- expansion

TEST_F(UserFunctions, AVarFunctionIsExpandedAtEachCallWithItsOwnRegistersAndLabel)
{
    // p is declared once at the definition (R1); each call binds a fresh
    // register for p and takes a fresh return register.
    EXPECT_THAT(generated("var f(var p) {\n"
                        "  return p;\n"
                        "}\n"
                        "var a = 2;\n"
                        "var x = f(a);\n"
                        "var y = f(5);\n"),
                ElementsAre("start2:", "addi R2, R0, 2",
                            // x = f(a)
                            "addi R4, R2, 0", "addi R5, R4, 0", "jmp ret0", "ret0:", "addi R3, R5, 0",
                            // y = f(5): a compile-time argument is loaded from R0
                            "addi R7, R0, 5", "addi R8, R7, 0", "jmp ret1", "ret1:", "addi R6, R8, 0"));
    EXPECT_THAT(report(), IsEmpty());
    // Every label pushed for a call has been popped once the whole program is expanded.
    EXPECT_TRUE(probe().returnLabels().empty());
}

// The local t lands in R2 for the first call and in R3 for the second, so each expansion also
// declares afresh.
TEST_F(UserFunctions, EachCallStartsFromAScopeHoldingOnlyTheParameters)
{
    // A local declared by the first expansion would clash with the second.
    EXPECT_THAT(generated("void f() {\n  var t = 1;\n}\nf();\nf();\n"),
                ElementsAre("start2:", "addi R2, R0, 1", "ret0:", "addi R3, R0, 1", "ret1:"));
    EXPECT_THAT(report(), IsEmpty());
}

TEST_F(UserFunctions, ConstParametersAndReturnsFoldAtCompileTimePerCall)
{
    // n gets no register. Each call leaves only its jump and label, and the folded value is loaded
    // into x's register from R0: 4 into R1, then 7 into R2.
    EXPECT_THAT(generated("const c(const n) {\n  return n;\n}\nvar x = c(4);\nvar y = c(7);\n"),
                ElementsAre("start2:", "jmp ret0", "ret0:", "addi R1, R0, 4", "jmp ret1", "ret1:", "addi R2, R0, 7"));
    EXPECT_THAT(report(), IsEmpty());
}

// The calls made here take ret1 for f and then ret2 for g inside it. g's jump to ret2 comes first,
// and f's jump to ret1 follows after f's return value is copied.
TEST_F(UserFunctions, NestedCallsEachReturnToTheirOwnLabelInnermostFirst)
{
    // ret0 went to the expansion of g while f was defined.
    EXPECT_THAT(generated("var g(var a) {\n"
                        "  return a;\n"
                        "}\n"
                        "var f(var b) {\n"
                        "  var r = g(b);\n"
                        "  return r;\n"
                        "}\n"
                        "var x = f(1);\n"),
                ElementsAre("start3:", "addi R7, R0, 1",
                            // g(b) inside f
                            "addi R10, R7, 0", "addi R11, R10, 0", "jmp ret2", "ret2:", "addi R9, R11, 0",
                            // f's own return
                            "addi R8, R9, 0", "jmp ret1", "ret1:", "addi R6, R8, 0"));
    EXPECT_THAT(report(), IsEmpty());
}

TEST_F(UserFunctions, AnEmptyFunctionWarnsOnceAndItsCallsLeaveNoLabel)
{
    // The return of q still jumps to q's own label after the call of e.
    EXPECT_THAT(generated("void e() {}\nvar q(var a) {\n  e();\n  return a;\n}\nvar x = q(3);\n"),
                ElementsAre("start3:", "addi R3, R0, 3", "addi R4, R3, 0", "jmp ret1", "ret1:", "addi R2, R4, 0"));
    // The warning appears once, at the definition's line, although e is also called inside q.
    EXPECT_THAT(report(), ElementsAre("W 1: function 'void e()' is empty"));
}

TEST_F(UserFunctions, MainRunsWhereItIsDefinedAndCallingItEmitsNothing)
{
    // main's body is emitted at its definition (b in R2), and the explicit main() call adds
    // neither a jump nor a label.
    EXPECT_THAT(generated("var a = 1;\nvoid main() {\n  var b = 2;\n}\nmain();\n"),
                ElementsAre("start1:", "addi R1, R0, 1", "addi R2, R0, 2"));
    EXPECT_THAT(report(), IsEmpty());

    // The program's graph starts at main's first node, b's setvar, not at a's.
    const auto& program = probe().program();
    const auto& mainEntry = probe().mainEntryNode();
    ASSERT_TRUE(mainEntry);
    EXPECT_EQ(mainEntry->type, eSETVAR);
    const auto mainFirst = std::find_if(program.begin(), program.end(),
                                        [&mainEntry](const Asm& entry) { return entry.node == mainEntry; });
    ASSERT_NE(mainFirst, program.end());
    EXPECT_EQ(mainFirst->line, 3);
}

TEST_F(UserFunctions, ReturnsOfEveryKindHandTheirValueToTheCall)
{
    // String and wave returns emit only their jump and label. The cvar return folds and loads 6
    // into x.
    EXPECT_THAT(generated("string name() {\n  return 'abc';\n}\n"
                        "wave same(wave w) {\n  return w;\n}\n"
                        "cvar twice(cvar v) {\n  return v;\n}\n"
                        "string s = name();\n"
                        "wave w;\n"
                        "wave v = same(w);\n"
                        "var x = twice(6);\n"),
                ElementsAre("start3:", "jmp ret0", "ret0:", "jmp ret1", "ret1:", "jmp ret2", "ret2:", "addi R1, R0, 6"));
    EXPECT_THAT(report(), IsEmpty());
}

TEST_F(UserFunctions, ABareReturnEndsTheFunctionAndWhatFollowsIsUnreachable)
{
    // Nothing of b's declaration is emitted after the bare return.
    EXPECT_THAT(generated("void f() {\n  return;\n  var b = 2;\n}\nf();\n"),
                ElementsAre("start1:", "jmp ret0", "ret0:"));
    // The definition and the call report the same line and text once.
    EXPECT_THAT(report(), ElementsAre("W 3: this command will never be reached"));
}

// ---------------------------------------------------------------- failures

TEST_F(UserFunctions, DefinitionsThatAreRefused)
{
    expectFailures({
        {"same name and matching signature",
         "void main() {\n  var a = 1;\n}\nvoid main() {\n  var b = 2;\n}\n",
         {"E 6: tried to define 'main' but it is already defined"}},
        {"cvar and const parameters count alike",
         "const f(const a) {\n  return a;\n}\nconst f(cvar b) {\n  return b;\n}\n",
         {"E 6: tried to define 'f' but it is already defined"}},
        {"a function without parameters blocks every later one of its name",
         "void g() {\n  return;\n}\nvoid g(string s) {\n  return;\n}\n",
         {"E 6: tried to define 'g' but it is already defined"}},
        {"var parameter of a const function",
         "const f(var a) {\n  return 1;\n}\n",
         {"E 1: function 'f' can't have a var argument with a const return value"}},
        {"non-void function without a return",
         "const k() {\n  var z = 1;\n}\n",
         {"E 3: function 'k' reaches end without returning a const"}},
        {"recursion without end",
         "void r() {\n  r();\n}\n",
         {"E 2: Internal compiler error: Recursion depth limit (500) exceeded during program evaluation"},
         "Error in sequence"},
    });
}

// f(k) with the cvar k = 7 takes definition 3 like f(7). f(1, 2) skips definition 2 because 2 is
// no string and takes 4. f() reaches 5 only because nothing earlier matches.
TEST_F(UserFunctions, EachCallExpandsTheEarliestDefinitionItsArgumentsMatch)
{
    // Each definition returns its own number, which the call leaves in x.
    const std::string overloads = "const f(string s) {\n  return 1;\n}\n"
                                  "const f(const a, string s) {\n  return 2;\n}\n"
                                  "const f(cvar c) {\n  return 3;\n}\n"
                                  "const f(cvar a, const b) {\n  return 4;\n}\n"
                                  // Takes every call, but only after those above.
                                  "const f() {\n  return 5;\n}\n";
    // loaded is the tail of the last record, the load of the folded return into x.
    const struct {
        const char* call;
        const char* loaded;
    } cases[] = {
        {"f('a')", ", R0, 1"},
        {"f(1, 'a')", ", R0, 2"},
        {"f(7)", ", R0, 3"},
        {"f(k)", ", R0, 3"},
        {"f(1, 2)", ", R0, 4"},
        {"f(k, 2)", ", R0, 4"},
        {"f()", ", R0, 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // x is declared last, so the back of the generated code is its load.
        const auto code = generated(overloads + "cvar k = 7;\nvar x = " + c.call + ";\n");
        ASSERT_FALSE(code.empty());
        EXPECT_THAT(code.back(), ::testing::EndsWith(c.loaded));
        EXPECT_THAT(report(), IsEmpty());
    }
}

TEST_F(UserFunctions, ADefinitionWithoutChildrenHasNoName)
{
    Compiler& c = compiler();
    // A scope built here, separate from the fixture's own compile, so the test can check that it
    // gains no function.
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    auto definition = std::make_shared<Expression>();
    definition->kind = ExpressionKind::eFUNCTION;
    definition->line = 4;
    auto result = c.evaluate(definition, global);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->code.empty());
    EXPECT_TRUE(global->functions.empty());
    EXPECT_THAT(report(), ElementsAre("E 4: function does not have a name"));
}

TEST_F(UserFunctions, CallsThatMatchNoFunctionOrNotItsParameters)
{
    // The argument 1 is shown as const in the not-found message, and each alternative follows on
    // its own message line, tab-indented. A parameterless h matches any call and then fails the
    // count check.
    expectFailures({
        {"no matching signature lists every alternative",
         "void g(var a, var b) {\n  return;\n}\nvoid g(string s, var b) {\n  return;\n}\ng(1);\n",
         {"E 7: function 'g(const)' not found, possible alternatives are", "E 7: \tg(var, var)",
          "E 7: \tg(string, var)"}},
        {"a function without parameters takes any call, then counts",
         "void h() {\n  return;\n}\nh(1);\n",
         {"E 4: function 'h' expects 0 argument(s), 1 argument(s) given"}},
        {"a run-time value for a compile-time parameter stops the binding",
         "void s(const c, cvar d) {\n  return;\n}\nvar v = 1;\ns(v, v);\n",
         {"E 5: invalid argument type var in function 's'; expects argument 'c' to be const"}},
        {"a run-time value for a cvar parameter",
         "void s(cvar d) {\n  return;\n}\nvar v = 1;\ns(v);\n",
         {"E 5: invalid argument type var in function 's'; expects argument 'd' to be const"}},
    });
}

TEST_F(UserFunctions, ReturnsThatDoNotFitTheFunction)
{
    expectFailures({
        {"no value for a var function",
         "var f() {\n  return;\n}\n",
         {"E 2: expected a return value of type var but no value given",
          "E 3: function 'f' reaches end without returning a var"}},
        {"a value from a void function; what follows still runs",
         "void f() {\n  return 1;\n  var b = 2;\n  var b = 3;\n}\n",
         {"E 2: expected no return value but value of type const given",
          "E 4: tried to define 'b' but it is already defined"}},
        {"a run-time value from a const function",
         "const f() {\n  var v = 1;\n  return v;\n}\n",
         {"E 3: expected a return value of type const, var given",
          "E 4: function 'f' reaches end without returning a const"}},
        {"a string naming no wave; the return still completes",
         "wave f(string s) {\n  return s;\n}\nwave w = f('nowave');\n",
         {"E 2: no waveform with the name 'nowave' found"}},
        {"a return outside any function",
         "return;\n",
         {"E 1: return statement not in a function"},
         "Internal compiler error"},
    });
}

TEST_F(UserFunctions, ABuiltInRefusingAParameterIsReportedWhereTheValueWasWritten)
{
    // info refuses its format string, argument 0, when it cannot be parsed.
    expectFailures({
        {"passed at the top level",
         "void f(string p) {\n  info(p);\n}\n\nf('ab%');\n",
         {"E 5: function 'info' can't interpret the format of the given string"}},
        {"passed on through a parameter of an enclosing call",
         "void f(string p) {\n  info(p);\n}\nvoid g(string y) {\n  f(y);\n}\n\ng('ab%');\n",
         {"E 8: function 'info' can't interpret the format of the given string"}},
        {"written as a literal in the enclosing body",
         "void f(string p) {\n  info(p);\n}\nvoid g(string y) {\n  f('ab%');\n}\n\ng('x');\n",
         {"E 5: function 'info' can't interpret the format of the given string"}},
        {"written in the body itself",
         "void f(string p) {\n  info('ab%');\n}\nf('x');\n",
         {"E 2: function 'info' can't interpret the format of the given string"}},
        {"a fault of no single argument stays in the body",
         "void f(const p) {\n  nosuch(p);\n}\n\nf(1);\n",
         {"E 2: calling unknown function 'nosuch'"}},
    });
}

TEST_F(UserFunctions, AFailedCallLeavesNoReturnLabelBehind)
{
    Compiler& c = compiler();
    auto global = std::make_shared<GlobalResources>(std::make_shared<StaticResources>(nullptr));
    // parse and evaluate are called directly, so the code entries come back unformatted.
    // Instructions carry a leading tab and labels do not.
    auto root = c.parse("void g(var a, var b) {\n  return;\n}\n"
                        "var f(var x) {\n  g(x);\n  return x;\n}\n"
                        "var y = f(1);\n");
    // g is called with one argument for two parameters, so that call fails inside f's expansion.
    auto result = c.evaluate(root, global);
    ASSERT_TRUE(result);
    // The label drawn for the failed g call must not stay on the stack.
    EXPECT_TRUE(CompilerProbe(c).returnLabels().empty());
    // f's return jumps to f's own label (ret1), not to the one drawn for the
    // failed call of g (ret2); the trailing empty entry is y's setvar
    // placeholder.
    std::vector<std::string> lines;
    for (const auto& entry : result->code) {
        lines.push_back(entry.command.toString(false));
    }
    EXPECT_THAT(lines, ElementsAre("\taddi R5, R0, 1", "\taddi R6, R5, 0", "\tjmp ret1", "ret1:", "\taddi R4, R6, 0",
                                   "\t"));
}
