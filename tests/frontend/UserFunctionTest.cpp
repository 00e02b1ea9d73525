/*
 * Exercises user-defined functions in the frontend's scope tree. A fixture builds a static scope
 * with predefined constants and a global scope on top of it, and each test adds functions,
 * parameters and child scopes to that global scope. The tests pin down how signatures match: var,
 * const and cvar are interchangeable, and an empty parameter list accepts any call. They also
 * cover when adding a function is refused and how lookup walks from the innermost scope outward.
 * The later tests cover the per-function scope: how parameters are declared into it, which
 * declarations fail, how renewScope rebuilds it, and how parameters are read from a parsed syntax
 * tree.
 */
#include "frontend/GlobalResources.hpp"
#include "frontend/OrdoParser.hpp"
#include "frontend/ParserContext.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/StaticResources.hpp"
#include "frontend/UserFunction.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velora;

namespace {

class UserFunctions : public testing::Test {
protected:
    // The static scope must exist first because the global scope is built on it; the no-op
    // callback drops whatever string the static scope reports. Later tests expect M_PI to be
    // visible from function scopes through this chain.
    void SetUp() override
    {
        staticScope = std::make_shared<StaticResources>([](const std::string&) {});
        staticScope->addPredefinedConstants(AwgDeviceType::MELKA, NAN, 1.8e9, 0);
        global = std::make_shared<GlobalResources>(staticScope);
    }

    // Returns the ResourcesException text, or "<no exception>" when the action returns normally,
    // so a test can compare the exact message; any other exception type propagates and fails the
    // test.
    static std::string failureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const ResourcesException& e) {
            return e.what();
        }
        return "<no exception>";
    }

    std::shared_ptr<StaticResources> staticScope;
    std::shared_ptr<GlobalResources> global;
};

}  // namespace

// none has an empty parameter list and matches every call listed, even the empty string and (var,
// var, string). mixed matches only three-argument calls whose first two are any of var, const or
// cvar and whose third is wave.
TEST_F(UserFunctions, SignatureMatchingTreatsVarConstAndCvarAlike)
{
    const Resources::Function none("f", "()", VarType::eVOID, global);
    const Resources::Function mixed("f", "(var, cvar, wave)", VarType::eVOID, global);
    const std::pair<std::string, bool> calls[] = {
        {"(const, var, wave)", true}, {"(cvar, const, wave)", true}, {"(var, var, wave)", true},
        {"(var, var, string)", false}, {"(var, var)", false}, {"", false},
    };
    for (const auto& [call, matches] : calls) {
        EXPECT_EQ(mixed.matchesSignature(call), matches) << call;
        EXPECT_TRUE(none.matchesSignature(call)) << call;
    }
}

TEST_F(UserFunctions, AddingRefusesAMatchingSignatureInTheSameScope)
{
    // A function without parameters blocks every later one of its name...
    global->addFunction("f", "()", VarType::eVOID);
    // This follows from the first test: f() matches the new call (var), so the existing function
    // blocks it, and the failed add leaves the list at one entry.
    EXPECT_EQ(failureOf([&] { global->addFunction("f", "(var)", VarType::eVOID); }),
              "tried to define 'f' but it is already defined");
    EXPECT_EQ(global->functions.size(), 1u);

    // ...but may follow ones with parameters, which are then found first.
    global->addFunction("g", "(var)", VarType::eVOID);
    // Allowed because g(var) does not match the call (). Order then decides: the earlier g(var)
    // matches (var) first, while (wave) falls through to g().
    auto gNone = global->addFunction("g", "()", VarType::eVOID);
    EXPECT_EQ(global->findFunction("g", "(var)")->signature, "(var)");
    EXPECT_EQ(global->findFunction("g", "(wave)"), gNone);

    global->addFunction("h", "(const)", VarType::eVAR);
    // const and cvar are interchangeable, so h(const) already matches (cvar).
    EXPECT_THROW(global->addFunction("h", "(cvar)", VarType::eVAR), ResourcesException);
    global->addFunction("k", "(string)", VarType::eVAR);
    global->addFunction("k", "(var)", VarType::eVAR);
    // (string) and (var) don't match each other, so both k overloads live; (const) finds k(var),
    // and (wave) matches neither, giving nullptr.
    EXPECT_EQ(global->findFunction("k", "(const)")->signature, "(var)");
    EXPECT_EQ(global->findFunction("k", "(string)")->signature, "(string)");
    EXPECT_EQ(global->findFunction("k", "(wave)"), nullptr);

    // Enclosing scopes do not count when adding.
    auto block = global->createChild("block");
    EXPECT_NO_THROW(block->addFunction("k", "(var)", VarType::eVAR));
}

TEST_F(UserFunctions, LookupRunsFromTheInnermostScopeOutward)
{
    global->addFunction("g", "(var)", VarType::eVOID);
    auto block = global->createChild("block");
    auto inner = block->createChild("inner");
    auto local = block->addFunction("g", "(wave)", VarType::eVOID);
    block->addFunction("only", "(var)", VarType::eVOID);

    // The block's g(wave) is reached from inner before the global g(var) is tried.
    EXPECT_EQ(inner->findFunction("g", "(wave)"), local);
    EXPECT_EQ(inner->findFunction("only", "(const)")->name, "only");
    // Lookup never goes downward: the global scope cannot see a function defined in its child.
    EXPECT_EQ(global->findFunction("only", "(var)"), nullptr);
    // Each signature comes back as the name plus its parameter list, innermost scope first; an
    // unknown name yields an empty list.
    EXPECT_EQ(inner->getFunctionSignatures("g"), (std::vector<std::string>{"g(wave)", "g(var)"}));
    EXPECT_TRUE(global->getFunctionSignatures("nope").empty());

    // The test expects an empty call signature to report the name as visible from inner, although
    // only's list is (var), and not visible from global.
    EXPECT_TRUE(inner->hasFunction("only", ""));
    EXPECT_FALSE(global->hasFunction("only", ""));
    EXPECT_FALSE(inner->hasFunction("g", "(string, var)"));
    EXPECT_TRUE(inner->hasFunction("g", "(const)"));
    // User functions stay in the scope they were added to; the static scope holds none.
    EXPECT_TRUE(staticScope->functions.empty());
}

TEST_F(UserFunctions, MainIsLookedForInTheScopeItself)
{
    auto block = global->createChild("block");
    block->addFunction("main", "()", VarType::eVOID);
    // hasMain looks only at the scope it is called on: neither the parent global nor a fresh child
    // of block reports main.
    EXPECT_TRUE(block->hasMain());
    EXPECT_FALSE(global->hasMain());
    EXPECT_FALSE(block->createChild("x")->hasMain());
}

TEST_F(UserFunctions, FunctionScopeHoldsTheParameters)
{
    auto f = global->addFunction("f", "(var, const, string, wave, cvar)", VarType::eVAR);
    f->declareParameter("a", VarType::eVAR);
    f->declareParameter("b", VarType::eCONST);
    f->declareParameter("s", VarType::eSTRING);
    f->declareParameter("w", VarType::eWAVE);
    f->declareParameter("n", VarType::eCVAR);

    // At creation the scope carries the bare function name; renewScope later renames it with the
    // signature.
    EXPECT_EQ(f->scope->name, "f");
    EXPECT_EQ(f->scope->returnType, VarType::eVAR);
    EXPECT_EQ(f->scope->parent.lock(), global);
    // The function scope has global as its parent but is not registered among global's children.
    EXPECT_TRUE(global->children.empty());
    ASSERT_EQ(f->parameters.size(), 5u);
    // The stored parameter records stay plain: initialized, with no value kind, no value and no
    // register. The scope's own copies are where registers and kinds get assigned.
    for (const Resources::Variable& parameter : f->parameters) {
        EXPECT_TRUE(parameter.initialized);
        EXPECT_EQ(parameter.valueKind, ValueKind::eNONE);
        EXPECT_TRUE(parameter.value.isEmpty());
        EXPECT_FALSE(parameter.reg.isValid());
        const Resources::Variable* declared = f->scope->getVariable(parameter.name);
        ASSERT_NE(declared, nullptr);
        EXPECT_EQ(declared->type, parameter.type);
        EXPECT_TRUE(declared->initialized);
    }
    // Only the scope's variables differ by type: the var a holds a register, while the const b is
    // marked as an argument (eARG).
    EXPECT_TRUE(f->scope->getVariable("a")->reg.isValid());
    EXPECT_EQ(f->scope->getVariable("b")->valueKind, ValueKind::eARG);
    EXPECT_EQ(f->scope->getVariable("a")->valueKind, ValueKind::eNONE);
    // The body reaches the defining scope and the predefined names.
    EXPECT_TRUE(f->scope->exists("M_PI"));
    EXPECT_EQ(f->scope->getReturnType(), VarType::eVAR);
}

TEST_F(UserFunctions, ParameterFailures)
{
    auto f = global->addFunction("f", "(var)", VarType::eCONST);
    // A function returning const refuses var parameters, while g below, returning void, takes one.
    EXPECT_EQ(failureOf([&] { f->declareParameter("a", VarType::eVAR); }),
              "function 'f' can't have a var argument with a const return value");
    // void and notype are not parameter types; the message lists the five accepted ones.
    EXPECT_EQ(failureOf([&] { f->declareParameter("a", VarType::eVOID); }),
              "invalid argument type void in function 'f'; expects argument 'a' to be const, cvar, "
              "string, wave or var");
    EXPECT_THROW(f->declareParameter("a", VarType::eNOTYPE), ResourcesException);
    f->declareParameter("a", VarType::eCONST);
    // A second parameter with the same name is refused, whatever its type.
    EXPECT_EQ(failureOf([&] { f->declareParameter("a", VarType::eWAVE); }),
              "tried to define 'a' but it is already defined");
    // M_PI, visible from the function scope, is refused as a parameter name.
    EXPECT_THROW(f->declareParameter("M_PI", VarType::eCONST), ResourcesException);
    // Only the successful declaration of a was recorded; each failure left the list unchanged.
    EXPECT_EQ(f->parameters.size(), 1u);

    auto g = global->addFunction("g", "(var)", VarType::eVOID);
    EXPECT_NO_THROW(g->declareParameter("a", VarType::eVAR));
}

TEST_F(UserFunctions, RenewScopeStartsEveryCallFromTheParametersAlone)
{
    auto f = global->addFunction("f", "(var, const)", VarType::eVAR);
    f->declareParameter("a", VarType::eVAR);
    f->declareParameter("b", VarType::eCONST);
    f->scope->addVar("local", ValueKind::eNONE);
    f->scope->setReturnRegister(9);
    f->scope->returnValue = Value(3.0);
    // A weak reference lets the test see whether the old scope is freed once it has been replaced.
    std::weak_ptr<Resources> old = f->scope;

    // The fresh scope sits under global, is named with the signature and holds only copies of the
    // declared parameters. Locals and the register the var parameter had are dropped, while the
    // return type, return register and return value carry over.
    f->renewScope();
    // Expired means nothing outside the function kept the old scope alive.
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(f->scope->name, "f(var, const)");
    EXPECT_EQ(f->scope->parent.lock(), global);
    ASSERT_EQ(f->scope->variables.size(), 2u);
    EXPECT_EQ(f->scope->variables[0].name, "a");
    EXPECT_EQ(f->scope->variables[1].name, "b");
    EXPECT_EQ(f->scope->getVariable("local"), nullptr);
    EXPECT_FALSE(f->scope->variables[0].reg.isValid());
    EXPECT_EQ(f->scope->returnType, VarType::eVAR);
    EXPECT_EQ(f->scope->getReturnRegister(), 9);
    EXPECT_EQ(f->scope->returnValue, Value(3.0));
    EXPECT_TRUE(f->scope->exists("M_PI"));

    // The copied var parameter gets its register on first use.
    const int reg = f->scope->getRegister("a");
    EXPECT_GT(reg, 0);

    // A return register of -1 carries over as invalid rather than as a number.
    f->scope->setReturnRegister(-1);
    f->renewScope();
    EXPECT_FALSE(f->scope->returnRegister.isValid());
}

TEST_F(UserFunctions, DeclaresParametersFromTheSyntaxTree)
{
    // Parses a whole definition and returns the root's second child, the node that
    // declareParameters reads.
    auto parametersOf = [](const std::string& definition) {
        ParserContext context;
        std::vector<std::string> lines;
        auto root = OrdoParser::parse(context, definition, lines);
        // Shares the tree's ownership, which keeps the node alive.
        return std::shared_ptr<Expression>(root, root->children.at(1));
    };

    auto f = global->addFunction("f", "(var, const, wave)", VarType::eVOID);
    f->declareParameters(parametersOf("void f(var a, const b, wave w) {}"));
    ASSERT_EQ(f->parameters.size(), 3u);
    EXPECT_EQ(f->parameters[0].name, "a");
    EXPECT_EQ(f->parameters[1].type, VarType::eCONST);
    EXPECT_EQ(f->parameters[2].name, "w");

    auto single = global->addFunction("g", "(cvar)", VarType::eVOID);
    single->declareParameters(parametersOf("void g(cvar x) {}"));
    ASSERT_EQ(single->parameters.size(), 1u);
    // The parameter's type is also visible through the function scope.
    EXPECT_EQ(single->scope->getVarType("x"), VarType::eCVAR);

    auto none = global->addFunction("h", "()", VarType::eVOID);
    // A null node declares nothing, which suits a function without parameters.
    none->declareParameters(nullptr);
    EXPECT_TRUE(none->parameters.empty());

    // The second parameter fails; the first stays declared.
    auto twice = global->addFunction("k", "(const, const)", VarType::eVOID);
    EXPECT_THROW(twice->declareParameters(parametersOf("void k(const a, const a) {}")),
                 ResourcesException);
    // Declaration stops at the duplicate; the first a is not rolled back.
    EXPECT_EQ(twice->parameters.size(), 1u);
}
