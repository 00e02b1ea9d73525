#include "frontend/EffectJournal.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/Resources.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/StaticResources.hpp"
#include "frontend/Symbol.hpp"
#include "support/LargePageAllocator.hpp"
#include "support/ThreadState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace velora;

namespace {

constexpr AwgDeviceType kMelka = AwgDeviceType::MELKA;
constexpr AwgDeviceType kVeska = AwgDeviceType::VESKA;

// A static scope filled for one kind and a global scope on top of it.
struct ScopeTree {
    explicit ScopeTree(AwgDeviceType kind = kMelka, double configuredRate = NAN)
    {
        staticScope = std::make_shared<StaticResources>(
            [this](const std::string& text) { warnings.push_back(text); });
        staticScope->addPredefinedConstants(kind, configuredRate, kind == kVeska ? 2.4e9 : 1.8e9,
                                            kind == kVeska ? 10 : 0);
        global = std::make_shared<GlobalResources>(staticScope);
    }

    std::vector<std::string> warnings;
    std::shared_ptr<StaticResources> staticScope;
    std::shared_ptr<GlobalResources> global;
};

// Runs `action` and returns the ResourcesException text it throws.
std::string failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ResourcesException& e) {
        return e.what();
    }
    return "<no exception>";
}

}  // namespace

TEST(ResourcesException, FallsBackToClassTextWhenEmpty)
{
    EXPECT_STREQ(ResourcesException("").what(), "Resource Exception");
    EXPECT_STREQ(ResourcesException("boom").what(), "boom");
    const ResourcesException original("copied");
    EXPECT_STREQ(ResourcesException(original).what(), "copied");
}

TEST(Scopes, InnerDeclarationHidesOuterAndPredefinedNamesCannotBeRedeclared)
{
    ScopeTree tree;
    tree.global->addConst("x", ValueKind::eNONE);
    tree.global->setConst("x", 1.0, ValueKind::eNONE, false);
    auto block = tree.global->createChild("block");
    block->addConst("x", ValueKind::eNONE);
    block->setConst("x", 2.0, ValueKind::eNONE, false);

    EXPECT_EQ(block->getConst("x").value.toDouble(), 2.0);
    EXPECT_EQ(tree.global->getConst("x").value.toDouble(), 1.0);
    EXPECT_EQ(block->getConst("M_PI").value.toDouble(), 3.141592653589793);

    EXPECT_EQ(failureOf([&] { block->addVar("M_PI", ValueKind::eNONE); }),
              "tried to define 'M_PI' but it is already defined");
    EXPECT_EQ(failureOf([&] { block->addCvar("x", ValueKind::eNONE); }),
              "tried to define 'x' but it is already defined");
    EXPECT_TRUE(block->isDefinedHere("x"));
    EXPECT_FALSE(block->createChild("inner")->isDefinedHere("x"));
    EXPECT_TRUE(block->createChild("inner")->exists("x"));
}

TEST(Scopes, DeclarationsStoreTheirRecords)
{
    ScopeTree tree;
    auto& g = *tree.global;
    g.addVar("v", ValueKind::eARG);
    g.addConst("c", ValueKind::eNONE);
    g.addCvar("cv", ValueKind::eARG);
    g.addString("s", ValueKind::eNONE);
    g.addWave("w", ValueKind::eNONE);
    g.addWaveValue("wv", "sine_1");
    g.addConstValue("k", 2.5, ValueKind::eBOOL);

    struct Expected {
        const char* name;
        VarType type;
        ValueKind kind;
        ValueType valueTag;
        bool hasRegister;
        bool initialized;
    };
    const Expected cases[] = {
        {"v", VarType::eVAR, ValueKind::eNONE, ValueType::eINT, true, true},
        {"c", VarType::eCONST, ValueKind::eNONE, ValueType::eINT, false, false},
        {"cv", VarType::eCVAR, ValueKind::eARG, ValueType::eINT, false, true},
        {"s", VarType::eSTRING, ValueKind::eNONE, ValueType::eSTRING, false, false},
        {"w", VarType::eWAVE, ValueKind::eNONE, ValueType::eSTRING, false, true},
        {"wv", VarType::eWAVE, ValueKind::eNONE, ValueType::eSTRING, false, true},
        {"k", VarType::eCONST, ValueKind::eBOOL, ValueType::eDOUBLE, false, true},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.name);
        const Resources::Variable* variable = g.getVariable(expected.name);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->type, expected.type);
        EXPECT_EQ(variable->valueKind, expected.kind);
        EXPECT_EQ(variable->value.type(), expected.valueTag);
        EXPECT_EQ(variable->reg.isValid(), expected.hasRegister);
        EXPECT_EQ(variable->initialized, expected.initialized);
    }
    EXPECT_EQ(g.getWave("wv").value.toString(), "sine_1");
}

TEST(Scopes, CountersRestartWithEveryGlobalScope)
{
    ScopeTree first;
    EXPECT_EQ(Resources::newRegister(), 1);
    EXPECT_EQ(Resources::newRegister(), 2);
    first.global->addVar("a", ValueKind::eNONE);
    EXPECT_EQ(first.global->getRegister("a"), 3);
    EXPECT_EQ(Resources::newLabel("loop"), "loop0");
    EXPECT_EQ(Resources::newLabel(""), "label1");
    const auto firstDraw = Resources::randomEngine()();

    ScopeTree second;
    second.global->addVar("a", ValueKind::eNONE);
    EXPECT_EQ(second.global->getRegister("a"), 1);
    EXPECT_EQ(Resources::newLabel(""), "label0");
    EXPECT_EQ(Resources::randomEngine()(), firstDraw);
    EXPECT_EQ(firstDraw, std::mt19937_64(5489u)());
}

TEST(Scopes, RefusedVarDeclarationTakesNoRegister)
{
    ScopeTree tree;
    tree.global->addVar("a", ValueKind::eNONE);
    EXPECT_THROW(tree.global->addVar("a", ValueKind::eNONE), ResourcesException);
    EXPECT_EQ(Resources::newRegister(), 2);
}

TEST(Scopes, CountersArePerThread)
{
    ScopeTree tree;
    Resources::newRegister();
    Resources::newLabel("x");
    int otherRegister = -1;
    std::string otherLabel;
    std::thread([&] {
        otherRegister = Resources::newRegister();
        otherLabel = Resources::newLabel("");
    }).join();
    // A fresh thread starts both counters at 0.
    EXPECT_EQ(otherRegister, 0);
    EXPECT_EQ(otherLabel, "label0");
    EXPECT_EQ(Resources::newRegister(), 2);
    EXPECT_EQ(Resources::newLabel(""), "label1");
}

TEST(Scopes, ScopeKindSticksAtLoopedBranchOnceMarkedTwice)
{
    const std::pair<std::vector<ScopeKind>, ScopeKind> cases[] = {
        {{ScopeKind::Loop}, ScopeKind::Loop},
        {{ScopeKind::Branch}, ScopeKind::Branch},
        {{ScopeKind::Loop, ScopeKind::Loop}, ScopeKind::LoopedBranch},
        {{ScopeKind::Branch, ScopeKind::Loop}, ScopeKind::LoopedBranch},
        {{ScopeKind::Loop, ScopeKind::Branch, ScopeKind::Loop}, ScopeKind::LoopedBranch},
    };
    for (const auto& [marks, expected] : cases) {
        Resources scope("s", {});
        for (ScopeKind mark : marks) {
            scope.setScopeKind(mark);
        }
        EXPECT_EQ(scope.kind, expected);
    }
}

TEST(Scopes, AssignmentsDependingOnALoopOrBranchAreRefused)
{
    ScopeTree tree;
    tree.global->addCvar("n", ValueKind::eNONE);
    auto loop = tree.global->createChild("loop");
    loop->setScopeKind(ScopeKind::Loop);
    auto inner = loop->createChild("inner");
    auto plain = tree.global->createChild("plain");

    EXPECT_EQ(failureOf([&] { loop->setCvar("n", 1, ValueKind::eNONE); }),
              "can't modify a cvar variable depending on a var or inside of a repeat loop");
    EXPECT_THROW(inner->setCvar("n", 1, ValueKind::eNONE), ResourcesException);
    plain->setCvar("n", 2, ValueKind::eNONE);
    EXPECT_EQ(tree.global->getCvar("n").value.toDouble(), 2.0);

    // The declaring scope's own kind counts too.
    loop->addCvar("m", ValueKind::eNONE);
    EXPECT_THROW(loop->setCvar("m", 1, ValueKind::eNONE), ResourcesException);
    EXPECT_TRUE(loop->isLoopOrBranchDependent("m"));

    // A predefined name is dependent when a scope below the root is marked.
    EXPECT_TRUE(inner->isLoopOrBranchDependent("M_PI"));
    EXPECT_FALSE(plain->isLoopOrBranchDependent("M_PI"));
    tree.global->setScopeKind(ScopeKind::Branch);
    EXPECT_FALSE(tree.global->isLoopOrBranchDependent("M_PI"));
    EXPECT_FALSE(plain->isLoopOrBranchDependent("unknown"));
}

// A store in a pass whose effects are not kept is made, so that the pass
// computes with it, and put back, value, kind, wave identity and
// initialisation, when the pass ends; a nested pass puts back its own.
TEST(Scopes, AStoreInAPassIsMadeAndTakenBackWhenThePassEnds)
{
    effectJournal::reset();
    ScopeTree tree;
    tree.global->addCvar("n", ValueKind::eNONE);
    tree.global->addString("s", ValueKind::eNONE);
    tree.global->addWaveValue("w", "before");
    tree.global->setWave("w", "before", ValueKind::eNONE, 3);
    auto below = tree.global->createChild("block")->createChild("below");
    const Resources::Variable* n = tree.global->getVariable("n");
    {
        effectJournal::Pass outer;
        below->setCvar("n", 7, ValueKind::eBOOL);
        below->setString("s", "text", ValueKind::eNONE);
        below->setWave("w", "after", ValueKind::eVECT, 5);
        EXPECT_EQ(below->getCvar("n").value, Value(7.0));
        EXPECT_EQ(below->getString("s").value.toString(), "text");
        {
            effectJournal::Pass inner;
            below->setCvar("n", 8, ValueKind::eNONE);
            EXPECT_EQ(n->value, Value(8.0));
        }
        EXPECT_EQ(n->value, Value(7.0));
        EXPECT_EQ(n->valueKind, ValueKind::eBOOL);
        EXPECT_TRUE(n->initialized);
    }
    EXPECT_FALSE(n->initialized);
    EXPECT_EQ(n->value, Value(int32_t{0}));
    EXPECT_EQ(n->valueKind, ValueKind::eNONE);
    EXPECT_EQ(tree.global->getString("s", false).value.toString(), "");
    const EvalResultValue w = tree.global->getWave("w");
    EXPECT_EQ(w.value.toString(), "before");
    EXPECT_EQ(w.identity, 3u);
    EXPECT_EQ(w.valueKind, ValueKind::eNONE);

    // A name declared in a scope the pass made goes with that scope.
    {
        effectJournal::Pass pass;
        auto made = tree.global->createChild("made");
        made->addCvar("local", ValueKind::eNONE);
        made->setCvar("local", 1, ValueKind::eNONE);
        EXPECT_EQ(made->getCvar("local").value, Value(1.0));
    }
}

// A wave declared in a pass, in a scope that outlives it, stays declared but
// names no wave once the pass has taken its wave back; one declared in a
// scope the pass made, or outside any pass, keeps its wave. A wave given to
// such a name in a later pass is taken back too; one given outside stays.
TEST(Scopes, AWaveDeclaredInAPassNamesNoWaveAfterIt)
{
    effectJournal::reset();
    ScopeTree tree;
    auto outlives = tree.global->createChild("switch");
    tree.global->addWaveValue("kept", "__kept_1_0");
    {
        effectJournal::Pass pass;
        outlives->addWaveValue("w", "__w_2_1");
        EXPECT_FALSE(Resources::namesNoWave(outlives->getWave("w")));
        auto made = outlives->createChild("made");
        made->addWaveValue("inner", "__inner_3_2");
        EXPECT_EQ(made->getWave("inner").value.toString(), "__inner_3_2");
    }
    EXPECT_FALSE(Resources::namesNoWave(tree.global->getWave("kept")));
    const EvalResultValue w = outlives->getWave("w");
    EXPECT_TRUE(Resources::namesNoWave(w));
    EXPECT_EQ(w.identity, 0u);

    {
        effectJournal::Pass pass;
        outlives->giveWave("w", "__w_5_1");
        EXPECT_EQ(outlives->getWave("w").value.toString(), "__w_5_1");
    }
    EXPECT_TRUE(Resources::namesNoWave(outlives->getWave("w")));
    outlives->createChild("case")->giveWave("w", "__w_6_1");
    EXPECT_EQ(outlives->getWave("w").value.toString(), "__w_6_1");

    // A parameter not bound yet names no wave either, but is not one of these.
    tree.global->addWave("parameter", ValueKind::eARG);
    EXPECT_FALSE(Resources::namesNoWave(tree.global->getWave("parameter")));
}

// A function's scope while a call is expanded stands where the call stands:
// a store from the body to a name declared outside the function depends on
// the loops and branches on the call's way to that name as well.
TEST(Scopes, AStoreInACalledFunctionDependsOnTheLoopsAroundTheCall)
{
    ScopeTree tree;
    tree.global->addCvar("n", ValueKind::eNONE);
    auto loop = tree.global->createChild("loop");
    loop->setScopeKind(ScopeKind::Loop);
    auto site = loop->createChild("site");
    auto plainSite = tree.global->createChild("plain");
    // The scopes of two functions defined globally: f's body stores.
    auto f = std::make_shared<Resources>("f", tree.global);
    f->returnType = VarType::eVOID;
    f->addCvar("p", ValueKind::eARG);
    auto body = f->createChild("body");
    auto g = std::make_shared<Resources>("g", tree.global);
    g->returnType = VarType::eVOID;
    auto gBody = g->createChild("body");

    const std::string refused = "can't modify a cvar variable depending on a var or inside of a repeat loop";
    const struct {
        const char* what;
        std::shared_ptr<Resources> fSite;  // where the call of f stands
        std::shared_ptr<Resources> gSite;  // where the call of g stands, when f is called from g
        bool dependent;
    } cases[] = {
        {"called in a loop", site, nullptr, true},
        {"called outside any loop", plainSite, nullptr, false},
        {"called from g called in a loop", gBody, site, true},
        {"called from g called outside any loop", gBody, plainSite, false},
    };
    for (const auto& c : cases) {
        g->setCallSite(c.gSite.get());
        f->setCallSite(c.fSite.get());
        EXPECT_EQ(body->isLoopOrBranchDependent("n"), c.dependent) << c.what;
        EXPECT_EQ(failureOf([&] { body->setCvar("n", 1, ValueKind::eNONE); }),
                  c.dependent ? refused : "<no exception>")
            << c.what;
        // The function's own names depend only on its own scopes.
        EXPECT_EQ(failureOf([&] { body->setCvar("p", 1, ValueKind::eNONE); }), "<no exception>") << c.what;
    }
    // An expansion that has ended stands nowhere.
    f->setCallSite(nullptr);
    g->setCallSite(nullptr);
    EXPECT_FALSE(body->isLoopOrBranchDependent("n"));
}

TEST(Scopes, ConstAssignment)
{
    ScopeTree tree;
    auto& g = *tree.global;
    g.addConst("c", ValueKind::eNONE);
    g.addVar("v", ValueKind::eNONE);
    g.setConst("c", 1.5, ValueKind::eNONE, false);
    EXPECT_EQ(failureOf([&] { g.setConst("c", 2, ValueKind::eNONE, false); }),
              "tried to modify const value");
    g.setConst("c", 2, ValueKind::eNONE, true);
    EXPECT_EQ(g.getConst("c").value.toDouble(), 2.0);
    EXPECT_EQ(failureOf([&] { g.setConst("nope", 2, ValueKind::eNONE, false); }),
              "tried to access uninitialized variable 'nope'");
    EXPECT_EQ(failureOf([&] { g.setConst("v", 2, ValueKind::eNONE, false); }),
              "type mismatch, can't write const to var");
    EXPECT_EQ(failureOf([&] { g.setWave("c", "w", ValueKind::eNONE); }),
              "type mismatch, can't write wave to const");
}

TEST(Scopes, ReadFailures)
{
    ScopeTree tree;
    auto& g = *tree.global;
    g.addVar("v", ValueKind::eNONE);
    g.addConst("c", ValueKind::eNONE);
    g.addString("s", ValueKind::eNONE);
    g.addWaveValue("w", "wave1");

    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { g.getRegister("nope"); }, "tried to access uninitialized variable 'nope'"},
        {[&] { g.getVarType("nope"); }, "tried to access unknown variable 'nope'"},
        {[&] { g.checkVarReadable("v"); }, "tried to access uninitialized variable 'v'"},
        {[&] { g.checkVarReadable("s"); }, "tried to access uninitialized variable 's'"},
        {[&] { g.getConst("c"); }, "tried to access uninitialized variable 'c'"},
        {[&] { g.getCvar("v", false); }, "type mismatch, can't write CVAR to var"},
        {[&] { g.getConst("w"); }, "type mismatch, can't write const to wave"},
        {[&] { g.getString("w"); }, "type mismatch, can't read wave as string"},
        {[&] { g.getWave("c", false); }, "type mismatch, can't read const as wave"},
        {[&] { g.setVarInitialized("c"); }, "type mismatch, can't write var to const"},
        {[&] { g.setVarInitialized("nope"); }, "tried to access uninitialized variable 'nope'"},
    };
    for (const auto& [action, message] : cases) {
        EXPECT_EQ(failureOf(action), message);
    }

    g.setString("s", "hello", ValueKind::eNONE);
    EXPECT_EQ(failureOf([&] { g.checkVarReadable("s"); }), "type mismatch, can't read string as var");
    g.checkVarReadable("M_PI");
    g.setVarInitialized("v");
    g.checkVarReadable("v");
    EXPECT_EQ(g.getConst("c", false).value, Value(int32_t{0}));
    const EvalResultValue s = g.getString("s");
    EXPECT_EQ(s.varType, VarType::eSTRING);
    EXPECT_EQ(s.value.toString(), "hello");
    EXPECT_FALSE(s.reg.isValid());
}

TEST(Scopes, GetRegisterHandsOutARegisterToRecordsWithoutOne)
{
    ScopeTree tree;
    tree.global->addVar("v", ValueKind::eNONE);
    tree.global->variables.push_back(
        {VarType::eVAR, ValueKind::eNONE, Value(), AsmRegister(-1), "p", true});
    EXPECT_EQ(tree.global->getRegister("v"), 1);
    EXPECT_EQ(tree.global->getRegister("p"), 2);
    EXPECT_EQ(tree.global->getRegister("p"), 2);
}

TEST(Scopes, ReturnSlotsLiveInTheEnclosingFunctionScope)
{
    ScopeTree tree;
    EXPECT_EQ(failureOf([&] { tree.global->getReturnType(); }), "return statement not in a function");
    EXPECT_THROW(tree.global->setReturnValue(Value(1.0)), ResourcesException);
    EXPECT_THROW(tree.global->setReturnRegister(3), ResourcesException);

    auto function = std::make_shared<Resources>("f", tree.global);
    function->returnType = VarType::eCONST;
    auto body = function->createChild("body");
    auto inner = body->createChild("if");

    EXPECT_EQ(inner->getReturnType(), VarType::eCONST);
    inner->setReturnValue(Value(4.0));
    EXPECT_EQ(function->returnValue, Value(4.0));
    EXPECT_EQ(body->returnValue, Value(4.0));
    EXPECT_EQ(inner->getReturnValue(), Value(4.0));

    inner->setReturnRegister(7);
    EXPECT_EQ(function->getReturnRegister(), 7);
    EXPECT_EQ(inner->returnRegister, AsmRegister(7));
    inner->setReturnRegister(-1);
    EXPECT_FALSE(function->returnRegister.isValid());

    // A dry run keeps return values but still carries the register.
    body->dryRun = true;
    inner->setReturnValue(Value(9.0));
    EXPECT_EQ(function->returnValue, Value(4.0));
    EXPECT_EQ(inner->returnValue, Value(9.0));
    inner->dryRun = true;
    inner->setReturnValue(Value(10.0));
    EXPECT_EQ(inner->returnValue, Value(9.0));
    inner->setReturnRegister(5);
    EXPECT_EQ(function->getReturnRegister(), 5);
}

TEST(StaticResources, NotesDeviceSampleRateEvenWhereItIsUndefined)
{
    ScopeTree veska(kVeska);
    EXPECT_FALSE(veska.global->exists("DEVICE_SAMPLE_RATE"));
    EXPECT_FALSE(veska.global->isDefinedHere("DEVICE_SAMPLE_RATE"));
    EXPECT_FALSE(veska.staticScope->deviceSampleRateUsed);
    EXPECT_EQ(veska.global->createChild("c")->getVariable("DEVICE_SAMPLE_RATE"), nullptr);
    EXPECT_TRUE(veska.staticScope->deviceSampleRateUsed);

    // Where it is not predefined, a program's own variable of that name is
    // found first.
    ScopeTree other(kVeska);
    auto block = other.global->createChild("block");
    block->addConst("DEVICE_SAMPLE_RATE", ValueKind::eNONE);
    ASSERT_NE(block->getVariable("DEVICE_SAMPLE_RATE"), nullptr);
    EXPECT_FALSE(other.staticScope->deviceSampleRateUsed);
}

TEST(StaticResources, WarnsAtEveryReadOfADeprecatedName)
{
    ScopeTree tree(kMelka);
    tree.global->getConst("AWG_MONITOR_TRIGGER");
    tree.global->getVariable("AWG_MONITOR_TRIGGER");
    tree.global->getConst("AWG_TRIGGER1");
    EXPECT_TRUE(tree.global->exists("AWG_INTEGRATION_ARM"));
    const std::string expected =
        "constant 'AWG_MONITOR_TRIGGER' is deprecated, please use 'startQA' function";
    EXPECT_EQ(tree.warnings, (std::vector<std::string>{expected, expected}));

    tree.staticScope->warning = nullptr;
    EXPECT_THROW(tree.global->getVariable("AWG_INTEGRATION_TRIGGER"), std::bad_function_call);
    EXPECT_NO_THROW(tree.global->getVariable("M_PI"));
}

TEST(Scopes, ChildrenNeedASharedOwner)
{
    Resources standalone("alone", {});
    EXPECT_THROW(standalone.createChild("x"), std::bad_weak_ptr);
    EXPECT_THROW(standalone.addFunction("f", "()", VarType::eVOID), std::bad_weak_ptr);
}

TEST(ScopeDump, ListsTheTreeDepthFirstWithNamesSpellingThePath)
{
    ScopeTree tree;
    tree.global->addVar("v", ValueKind::eNONE);
    auto a = tree.global->createChild("a");
    a->setScopeKind(ScopeKind::Loop);
    a->addConstValue("c", 1.5, ValueKind::eNONE);
    a->addCvar("n", ValueKind::eNONE);
    auto b = a->createChild("b");
    b->dryRun = true;
    b->addString("s", ValueKind::eNONE);
    b->setString("s", "x", ValueKind::eNONE);
    b->addWaveValue("w", "wave7");
    auto sibling = tree.global->createChild("z");
    tree.global->addFunction("f", "(var, const)", VarType::eVOID);

    EXPECT_EQ(b->name, "global:a:b");
    const std::string rule = std::string(36, '-') + "\n";
    const std::string bText = b->toString();
    EXPECT_EQ(bText.substr(0, 18), "scope global:a:b (");
    EXPECT_NE(bText.find(",  L)\n" + rule), std::string::npos);
    // The mark keeps no store from being made.
    EXPECT_NE(bText.find("s: s -> x\nw: w -> wave7\n\n"), std::string::npos);
    EXPECT_NE(a->toString().find(", Loop)\n" + rule + "c: c -> 1.5\ncv:n -> 0\n\n"),
              std::string::npos);
    EXPECT_NE(tree.global->toString().find(", )\n" + rule + "v: v(Reg: 1)\nf: f(var, const)\n\n"),
              std::string::npos);
    // The predefined constants are left out of the static scope's text.
    EXPECT_EQ(tree.staticScope->toString().find("M_PI"), std::string::npos);

    testing::internal::CaptureStdout();
    tree.global->printScopeTree();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              tree.global->toString() + a->toString() + b->toString() + sibling->toString());

    testing::internal::CaptureStdout();
    b->printScopeTree();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), tree.global->toString() + a->toString());
}

// One look-up gives what the separate getters give, with their checks.
TEST(Scopes, AReadGivesWhatTheGettersGive)
{
    ScopeTree tree;
    tree.global->addVar("v", ValueKind::eNONE);
    tree.global->addCvar("c", ValueKind::eNONE);
    tree.global->addString("s", ValueKind::eNONE);
    auto block = tree.global->createChild("block");

    EXPECT_EQ(failureOf([&] { block->read("v", true, true); }), "tried to access uninitialized variable 'v'");
    const auto var = block->read("v", true, false);
    ASSERT_TRUE(var);
    EXPECT_EQ(var->varType, VarType::eVAR);
    EXPECT_EQ(var->reg.number(), block->getRegister("v"));

    EXPECT_EQ(failureOf([&] { block->read("c", true, false); }), "tried to access uninitialized variable 'c'");
    block->setCvar("c", 2.5, ValueKind::eNONE);
    const auto cvar = block->read("c", true, false);
    ASSERT_TRUE(cvar);
    EXPECT_EQ(cvar->varType, VarType::eCVAR);
    EXPECT_EQ(cvar->value, block->getCvar("c").value);
    EXPECT_EQ(block->read("s", false, false)->value, Value(std::string()));
    EXPECT_EQ(block->read("M_PI", true, true)->value, tree.global->getConst("M_PI").value);
    EXPECT_EQ(failureOf([&] { block->read("nothing", true, true); }), "tried to access unknown variable 'nothing'");
}

// A scope with many names finds them through its index, also by the interned
// symbols of a syntax tree, whose hash it trusts; the first declaration of a
// name wins, and names added to the list directly are found as well.
TEST(Scopes, ManyNamesAreFoundByTextAndBySymbol)
{
    ScopeTree tree;
    SymbolTable symbols;
    for (int i = 0; i < 200; ++i) {
        tree.global->addCvar("n" + std::to_string(i), ValueKind::eNONE);
    }
    tree.global->variables.push_back(
        {VarType::eCONST, ValueKind::eNONE, Value(7.0), AsmRegister(-1), "late", true});
    tree.global->variables.push_back(
        {VarType::eCONST, ValueKind::eNONE, Value(8.0), AsmRegister(-1), "late", true});
    auto block = tree.global->createChild("block");

    for (int i = 0; i < 200; i += 7) {
        const std::string name = "n" + std::to_string(i);
        block->setCvar(*symbols.intern(name), i, ValueKind::eNONE);
        EXPECT_EQ(block->read(name, true, true)->value, Value(double(i))) << name;
        EXPECT_EQ(block->read(*symbols.intern(name), true, true)->value, Value(double(i))) << name;
    }
    EXPECT_EQ(block->read(*symbols.intern("late"), true, true)->value, Value(7.0));
    EXPECT_EQ(failureOf([&] { block->read(*symbols.intern("n200"), true, true); }),
              "tried to access unknown variable 'n200'");
    EXPECT_EQ(failureOf([&] { tree.global->addConst("n3", ValueKind::eNONE); }),
              "tried to define 'n3' but it is already defined");
}

// A scope of a long program keeps its name index's table with the thread
// when it goes, and the next large scope takes it instead of mapping fresh
// pages, whether the table grows on a look-up or is reserved up front.
TEST(Scopes, ALargeScopesNameIndexReusesTheThreadsSpareTable)
{
    std::thread([] {
        using Slots = std::vector<uint64_t, LargePageAllocator<uint64_t>>;
        // A table of 2 MiB: large enough to be kept.
        constexpr int kNames = 70'000;
        const auto spare = [] { return ThreadState::current().spareNameSlots.get<Slots>(); };
        // Made first: the predefined names of its static scope take a table
        // of their own, which is the spare one whenever there is one.
        auto second = std::make_unique<ScopeTree>();
        {
            ScopeTree first;
            for (int i = 0; i < kNames; ++i) {
                first.global->addCvar("n" + std::to_string(i), ValueKind::eNONE);
            }
            ASSERT_TRUE(first.global->read("n1", false, true));
        }
        ASSERT_NE(spare(), nullptr);
        ASSERT_GE(spare()->capacity(), std::size_t{kNames} * 2);
        const uint64_t* table = spare()->data();

        second->global->reserveNames(kNames);
        EXPECT_EQ(spare()->capacity(), 0u);
        for (int i = 0; i < kNames; ++i) {
            second->global->addCvar("m" + std::to_string(i), ValueKind::eNONE);
        }
        EXPECT_TRUE(second->global->read("m69999", false, true));
        EXPECT_EQ(failureOf([&] { second->global->read("n1", false, true); }), "tried to access unknown variable 'n1'");
        second.reset();
        EXPECT_EQ(spare()->data(), table);
    }).join();
}

// Look-ups pass runs of scopes that declare nothing in one step; what they
// find must follow every later change inside such a run.
TEST(Scopes, LookUpsThroughEmptyScopesFollowLaterChanges)
{
    ScopeTree tree;
    tree.global->addCvar("n", ValueKind::eNONE);
    std::vector<std::shared_ptr<Resources>> chain{tree.global};
    for (int depth = 1; depth <= 40; ++depth) {
        chain.push_back(chain.back()->createChild("s" + std::to_string(depth)));
    }
    const auto& deepest = chain.back();
    Resources::Variable* global = tree.global->getVariable("n");
    ASSERT_EQ(deepest->getVariable("n"), global);

    // A branch marked in the middle makes the name depend on it.
    deepest->setCvar("n", 1, ValueKind::eNONE);
    chain[30]->setScopeKind(ScopeKind::Branch);
    EXPECT_THROW(deepest->setCvar("n", 2, ValueKind::eNONE), ResourcesException);
    chain[29]->setCvar("n", 3, ValueKind::eNONE);
    EXPECT_EQ(global->value.toDouble(), 3.0);

    // A name declared in the middle hides the outer one from below only.
    chain[10]->addCvar("n", ValueKind::eNONE);
    Resources::Variable* middle = chain[10]->getVariable("n");
    EXPECT_NE(middle, global);
    EXPECT_EQ(deepest->getVariable("n"), middle);
    EXPECT_EQ(chain[9]->getVariable("n"), global);

    // A scope in the run that goes cuts the scopes below it off.
    chain[25]->children.clear();
    chain[24]->children.clear();
    chain[25].reset();
    EXPECT_EQ(deepest->getVariable("n"), nullptr);
    EXPECT_EQ(chain[24]->getVariable("n"), middle);
}
