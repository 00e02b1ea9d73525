#include "driver/CompileOrdo.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velora {
namespace {

// Registers, labels, random samples and a long unrolled body whose polls
// come from evaluation and from every later stage, many of them inside a
// branch not taken whose random wave and store are undone when it ends.
constexpr const char* kOuter =
    "wave r = randomUniform(40000);\n"
    "cvar i;\n"
    "for (i = 0; i < 1200; i++) {\n"
    "  var v = i % 7;\n"
    "  setUserReg(i % 16, v);\n"
    "  if (v) { setUserReg((i + 1) % 16, v + 1); } else { setUserReg((i + 2) % 16, v + 2); }\n"
    "  if (0) { wave d = randomUniform(16); r[0] = 0.5; } else { wait(1); }\n"
    "}\n"
    "playWave(r);\n"
    "wave s = randomUniform(64);\n"
    "playWave(s);\n";
constexpr const char* kInner =
    "var x = 1;\nsetUserReg(2, x);\nwave n = randomUniform(32);\nif (x) { playWave(n); }\n"
    "void f() { playWave(randomUniform(8)); }\n";

CompileOrdoResult compileAlone(const char* code, const std::shared_ptr<CancelCallback>& cancel = nullptr)
{
    return compileOrdo(code, "LUNDEB4", "", 0, "{}", cancel);
}

// Compiles the inner program at every `stride`-th poll of the outer compile,
// on the outer compile's thread: what a Python signal handler that a poll
// runs may do.
class CompilingPoll : public CancelCallback {
public:
    explicit CompilingPoll(unsigned stride) : stride_(stride) {}
    bool poll() override
    {
        if (!inside_ && ++polls_ % stride_ == 0) {
            inside_ = true;
            results.push_back(compileAlone(kInner));
            inside_ = false;
        }
        return false;
    }
    std::vector<CompileOrdoResult> results;

private:
    unsigned stride_;
    unsigned polls_ = 0;
    bool inside_ = false;
};

TEST(NestedCompile, ACompileInsideAnotherOnItsThreadChangesNeitherResult)
{
    const CompileOrdoResult outerAlone = compileAlone(kOuter);
    const CompileOrdoResult innerAlone = compileAlone(kInner);
    for (const unsigned stride : {1u, 7u, 61u}) {
        const auto poll = std::make_shared<CompilingPoll>(stride);
        const CompileOrdoResult outer = compileAlone(kOuter, poll);
        // Compared whole: a difference would print the images.
        EXPECT_TRUE(outer.elf == outerAlone.elf) << "every " << stride << " polls";
        EXPECT_EQ(outer.report, outerAlone.report) << "every " << stride << " polls";
        ASSERT_FALSE(poll->results.empty());
        for (const CompileOrdoResult& inner : poll->results) {
            EXPECT_TRUE(inner.elf == innerAlone.elf) << "every " << stride << " polls";
            EXPECT_EQ(inner.report, innerAlone.report);
        }
    }
}

}  // namespace
}  // namespace velora
