// Wave operands in expressions: which generator calls each operator makes,
// what the new wave holds, and how parameters and refusals are handled.

#include "CompilerFixture.hpp"

#include "image/WaveformFront.hpp"
#include "image/WaveformIR.hpp"

#include <gmock/gmock.h>

#include <sstream>

using namespace velora;
using namespace velora::compilertest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class WaveExpressions : public CompilerTest {
protected:
    // A wave name as w, a number in its shortest form.
    static std::string text(const Value& value)
    {
        // String arguments are wave names, printed as w so that expected calls do not depend on
        // the names generated.
        if (value.type() == ValueType::eSTRING) {
            return "w";
        }
        std::ostringstream out;
        // Default stream precision prints 0.25 as "0.25", -1 as "-1" and 2 as "2".
        out << value.toDouble();
        return out.str();
    }

    // The generator calls the program made, in order: "function(arguments)".
    std::vector<std::string> generatorCalls() const
    {
        std::vector<std::string> calls;
        // Waveforms are walked in creation order. Those with no generator name are skipped.
        for (const auto& wave : front->getManager().waveforms) {
            if (wave->genFunc.empty()) {
                continue;
            }
            std::string call = wave->genFunc + "(";
            for (std::size_t i = 0; i < wave->argumentValues.size(); ++i) {
                const Value& value = wave->argumentValues[i];
                call += (i ? ", " : "") + text(value);
            }
            calls.push_back(call + ")");
        }
        return calls;
    }

    // The samples of the wave that the last generator call made.
    std::vector<double> lastWave() const
    {
        // Looks up the last created waveform by name in the table the compile planned, which
        // therefore must be set and non-empty.
        return table->getWaveform(front->getManager().waveforms.back()->name)->signal.data;
    }
};

// calls excludes the rect(2, 0.25) that makes a, and samples are those of the last wave made. a
// itself is two samples of 0.25.
struct OperatorCase {
    const char* expression;
    std::vector<std::string> calls;  // after rect(2, 0.25) of `a`
    std::vector<double> samples;
};

}  // namespace

TEST_F(WaveExpressions, EachOperatorMakesItsGeneratorCalls)
{
    // A constant operand becomes a rect of a's length, and subtraction adds a negated operand. For
    // example, 0.5 - a scales a by -1 to -0.25, makes rect(2, 0.5) and adds them: 0.25. Likewise a
    // / 4 is scale(w, 0.25), giving 0.0625.
    const OperatorCase cases[] = {
        {"a + a", {"add(w, w)"}, {0.5, 0.5}},
        {"a + 0.5", {"rect(2, 0.5)", "add(w, w)"}, {0.75, 0.75}},
        {"0.5 + a", {"rect(2, 0.5)", "add(w, w)"}, {0.75, 0.75}},
        {"a - a", {"scale(w, -1)", "add(w, w)"}, {0.0, 0.0}},
        {"a - 0.5", {"rect(2, -0.5)", "add(w, w)"}, {-0.25, -0.25}},
        {"0.5 - a", {"scale(w, -1)", "rect(2, 0.5)", "add(w, w)"}, {0.25, 0.25}},
        {"a * a", {"multiply(w, w)"}, {0.0625, 0.0625}},
        {"2 * a", {"scale(w, 2)"}, {0.5, 0.5}},
        {"a * 2", {"scale(w, 2)"}, {0.5, 0.5}},
        {"a / 4", {"scale(w, 0.25)"}, {0.0625, 0.0625}},
        {"-a", {"scale(w, -1)"}, {-0.25, -0.25}},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.expression);
        // A new front per case, so generatorCalls sees only this case's waves.
        front = std::make_shared<WavetableFront>(constants, 0, 0, boost::filesystem::path());
        Compiler compiler(config, constants, front);
        auto [commands, planned] = compiler.compile("wave a = rect(2, 0.25);\nwave b = " + std::string(c.expression) + ";\n");
        // lastWave reads this case's planned table.
        table = planned;
        EXPECT_THAT(compiler.getMessages(), IsEmpty());
        std::vector<std::string> expected{"rect(2, 0.25)"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(generatorCalls(), expected);
        EXPECT_EQ(lastWave(), c.samples);
    }
}

TEST_F(WaveExpressions, TheSameExpressionTwiceReusesItsWave)
{
    // a * 2 and 2 * a produce the same scale(w, 2), so the second reuses the first wave and no
    // third call appears.
    compile("wave a = rect(2, 0.25);\nwave b = a * 2;\nwave c = 2 * a;\n");
    EXPECT_THAT(generatorCalls(), ElementsAre("rect(2, 0.25)", "scale(w, 2)"));
}

TEST_F(WaveExpressions, AnUnboundWaveParameterPassesThroughEveryOperator)
{
    // f is never called, so w has no wave. No operator makes a wave or reports an error.
    compile("void f(wave w) {\n"
            "  wave s = w + 0.5;\n  wave t = 0.5 + w;\n  wave u = w - 0.5;\n  wave v = 0.5 - w;\n"
            "  wave x = w * 2;\n  wave y = -w;\n  wave z = w - w;\n"
            "}\n");
    EXPECT_THAT(report(), IsEmpty());
    EXPECT_THAT(generatorCalls(), IsEmpty());
}

TEST_F(WaveExpressions, AWaveFromAnUnboundConstParameterPassesThroughMinus)
{
    // At the definition n is unbound and nothing is made. The call f(4) makes sine once, because
    // the second sine is the same expression, then x's rect and add, then y's negation, rect and
    // add.
    compile("void f(const n) {\n  wave x = sine(n, 0.5, 0, 1) - 0.5;\n  wave y = 0.5 - sine(n, 0.5, 0, 1);\n}\n"
            "f(4);\n");
    EXPECT_THAT(report(), IsEmpty());
    // Only the call with the argument makes waves.
    EXPECT_THAT(generatorCalls(), ElementsAre("sine(4, 0.5, 0, 1)", "rect(4, -0.5)", "add(w, w)", "scale(w, -1)",
                                              "rect(4, 0.5)", "add(w, w)"));
}

TEST_F(WaveExpressions, RefusalsAreErrorsAtTheirLine)
{
    const std::string prefix = "wave a = rect(2, 0.25);\n";
    struct Case {
        std::string source;
        std::string error;
    };
    // Each refusal throws, and only the first message is compared. In the uninitialized case, w is
    // declared without a value before it is scaled.
    const Case cases[] = {
        {prefix + "wave b = a / 0;\n", "E 2: division by zero"},
        {prefix + "wave b = 0.5 / a;\n", "E 2: can't divide a const by a wave"},
        {prefix + "wave b = a / a;\n", "E 2: can't divide a wave and a wave variable"},
        {"wave w;\nwave b = w * 2;\n", "E 2: tried to access uninitialized waveform"},
        {prefix + "wave b = a * 'x';\n", "E 2: can't multiply a wave and a string variable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Compiler compiler(config, constants, front);
        EXPECT_THROW(compiler.compile(c.source), CompilerException);
        const auto messages = compiler.getMessages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ("E " + std::to_string(messages.front().line) + ": " + messages.front().text, c.error);
    }
}
