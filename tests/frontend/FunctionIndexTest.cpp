// Finding user functions by name and signature: the scope's index against
// the rules read plainly, one record after another.

#include "frontend/FunctionIndex.hpp"
#include "frontend/GlobalResources.hpp"
#include "frontend/ResourcesException.hpp"
#include "frontend/SignatureMatching.hpp"
#include "frontend/StaticResources.hpp"
#include "frontend/UserFunction.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace velora;

namespace {

struct SignaturePair {
    const char* first;
    const char* second;
    bool same;
};

// Every occurrence of `from` in `text` by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The matching rule read plainly: a function without parameters takes every
// call; otherwise the texts must agree once cvar and const read as var.
bool plainMatch(const std::string& definition, const std::string& call)
{
    if (definition.size() <= 2) {
        return true;
    }
    const auto normalized = [](const std::string& text) {
        return replaced(replaced(text, "cvar", "const"), "const", "var");
    };
    return normalized(definition) == normalized(call);
}

// The records of one scope as a plain list, and its parent's.
struct PlainScope {
    std::shared_ptr<Resources> scope;
    const PlainScope* parent = nullptr;
    std::vector<std::shared_ptr<Resources::Function>> records;

    bool refuses(const std::string& name, const std::string& signature) const
    {
        for (const auto& record : records) {
            if (record->name == name && plainMatch(record->signature, signature)) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<Resources::Function> find(const std::string& name, const std::string& signature) const
    {
        for (const PlainScope* at = this; at != nullptr; at = at->parent) {
            for (const auto& record : at->records) {
                if (record->name == name && plainMatch(record->signature, signature)) {
                    return record;
                }
            }
        }
        return nullptr;
    }

    std::vector<std::string> alternatives(const std::string& name) const
    {
        std::vector<std::string> texts;
        for (const PlainScope* at = this; at != nullptr; at = at->parent) {
            for (const auto& record : at->records) {
                if (record->name == name) {
                    texts.push_back(name + record->signature);
                }
            }
        }
        return texts;
    }
};

class FunctionLookup : public testing::Test {
protected:
    void SetUp() override
    {
        staticScope = std::make_shared<StaticResources>([](const std::string&) {});
        staticScope->addPredefinedConstants(AwgDeviceType::MELKA, NAN, 1.8e9, 0);
        global = std::make_shared<GlobalResources>(staticScope);
    }

    std::shared_ptr<StaticResources> staticScope;
    std::shared_ptr<GlobalResources> global;
};

}  // namespace

TEST(SignatureTexts, ReadCvarAndConstAsVar)
{
    const SignaturePair pairs[] = {
        {"(var, cvar, wave)", "(const, var, wave)", true},
        {"(cvar)", "(const)", true},
        {"(cvar, const)", "(var, var)", true},
        {"(string, wave)", "(string, wave)", true},
        {"(var)", "(var, var)", false},
        {"(string)", "(var)", false},
        {"(wave)", "(string)", false},
        {"", "()", false},
        {"", "", true},
        // A type name inside another word reads as var too; a part of one does not.
        {"(constant)", "(varant)", true},
        {"(cva)", "(cva)", true},
        {"(cva)", "(va)", false},
        {"(cvar", "(var", true},
        {"(c", "(c", true},
        {"(c", "(v", false},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::string(pair.first) + " / " + pair.second);
        EXPECT_EQ(sameParameterTypes(pair.first, pair.second), pair.same);
        EXPECT_EQ(sameParameterTypes(pair.second, pair.first), pair.same);
        // The plain rules agree (past the length that takes every call).
        EXPECT_EQ(plainMatch(std::string("xyz") + pair.first, std::string("xyz") + pair.second), pair.same);
        if (pair.same) {
            EXPECT_EQ(parameterTypesHash(pair.first), parameterTypesHash(pair.second));
        }
    }
}

// Many records of few names over three nested scopes, added in an order that
// mixes every kind of signature, so that the index grows through several
// sizes; every answer must be the plain rules' answer.
TEST_F(FunctionLookup, AnswersAsTheRulesReadOneRecordAfterAnother)
{
    const std::vector<std::string> signatures = {
        "()",          "(var)",          "(const)",         "(cvar)",   "(string)",      "(wave)",
        "(var, var)",  "(const, string)", "(cvar, string)", "(wave, var)", "(string, cvar)", "(var, wave, var)",
    };
    const std::vector<std::string> calls = [&] {
        std::vector<std::string> all = signatures;
        all.insert(all.end(), {"", "(const, const)", "(var, string)", "(string, string)"});
        return all;
    }();

    PlainScope outer{global, nullptr, {}};
    PlainScope block{global->createChild("block"), &outer, {}};
    PlainScope inner{block.scope->createChild("inner"), &block, {}};
    PlainScope* scopes[] = {&outer, &block, &inner};

    constexpr int kNames = 150;
    const auto nameOf = [](int k) { return k == 7 ? std::string("main") : "n" + std::to_string(k); };
    uint32_t state = 12345;
    for (int i = 0; i < 1500; ++i) {
        state = state * 1103515245u + 12345u;
        PlainScope& plain = *scopes[(state >> 8) % 3];
        const std::string name = nameOf(static_cast<int>((state >> 12) % kNames));
        const std::string& signature = signatures[(state >> 20) % signatures.size()];
        SCOPED_TRACE(name + signature);
        if (plain.refuses(name, signature)) {
            EXPECT_THROW(plain.scope->addFunction(name, signature, VarType::eVOID), ResourcesException);
        } else {
            plain.records.push_back(plain.scope->addFunction(name, signature, VarType::eVOID));
        }
    }
    for (const PlainScope* plain : scopes) {
        ASSERT_EQ(plain->scope->functions, plain->records);
        const bool ownMain = std::any_of(plain->records.begin(), plain->records.end(),
                                         [](const auto& record) { return record->name == "main"; });
        EXPECT_EQ(plain->scope->hasMain(), ownMain);
        for (int k = 0; k <= kNames; ++k) {
            const std::string name = nameOf(k);
            SCOPED_TRACE(name);
            const auto alternatives = plain->alternatives(name);
            EXPECT_EQ(plain->scope->getFunctionSignatures(name), alternatives);
            EXPECT_EQ(plain->scope->hasFunction(name, ""), !alternatives.empty());
            for (const std::string& call : calls) {
                const auto expected = plain->find(name, call);
                EXPECT_EQ(plain->scope->findFunction(name, call), expected) << call;
                if (!call.empty()) {
                    EXPECT_EQ(plain->scope->hasFunction(name, call), expected != nullptr) << call;
                }
            }
        }
    }
}

TEST_F(FunctionLookup, FollowsRecordsAppendedToTheListItself)
{
    auto first = global->addFunction("f", "(var)", VarType::eVOID);
    EXPECT_EQ(global->findFunction("f", "(const)"), first);

    // The list is the scope's own; the index catches up with what was
    // appended to it directly, and the earliest of equal records still wins.
    auto other = std::make_shared<Resources::Function>("g", "(string)", VarType::eVOID, global);
    auto again = std::make_shared<Resources::Function>("f", "(cvar)", VarType::eVOID, global);
    global->functions.push_back(other);
    global->functions.push_back(again);
    EXPECT_EQ(global->findFunction("g", "(string)"), other);
    EXPECT_EQ(global->findFunction("f", "(cvar)"), first);
    EXPECT_EQ(global->getFunctionSignatures("f"), (std::vector<std::string>{"f(var)", "f(cvar)"}));

    global->functions.clear();
    EXPECT_FALSE(global->hasFunction("f", ""));
    EXPECT_NO_THROW(global->addFunction("f", "(var)", VarType::eVOID));
}
